// The client screen's postal-code and company-register lookups and the search of the other
// addresses' postal codes.

#include "registrations/BuscadorEndereco.h"
#include "registrations/ConsultasExternas.h"
#include "registrations/FormCli.h"
#include "registrations/PaineisListasCliente.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "registrations/TelaPapelParceiro.h"

#include <QHBoxLayout>

namespace {

// The text of a panel edit (a data-aware one shows its field).
QString TextoEdit(const QWidget *edit)
{
    // A null edit reads as empty text, so a panel without a street edit counts as having no street
    // typed.
    return edit ? TextoControle(edit) : QString();
}

// Writes a panel edit: into its field when it is data-aware and its row is being edited, into
// the edit otherwise.
void EscreveEdit(QWidget *edit, const QString &texto)
{
    if (!edit)
        return;
    // The field is written only when the data set is being edited or inserted and the edit names a
    // field; every other case falls through to the plain control text below.
    if (auto *dbedit = qobject_cast<TDBEdit *>(edit)) {
        TDataSource *fonte = dbedit->DataSource();
        TDataSet *d = fonte ? fonte->DataSet() : nullptr;
        if (EditandoOuInserindo(d) && !dbedit->DataField().isEmpty()) {
            TField &campo = d->FieldByName(dbedit->DataField());
            // A field with a positive size gets the text cut to fit: size 60 keeps the first 60
            // characters of a 75-character street. Size 0 sets no limit.
            campo.SetAsString(campo.Size() > 0 ? texto.left(campo.Size()) : texto);
            return;
        }
    }
    DefineTextoControle(edit, texto);
}

} // namespace

// Puts the document edit and its button in one row, the edit taking the spare width. It must run
// before LigaConsultasExternas, which uses bbConsultar without a null test.
QWidget *TFormCli::CriaDocumentoConsulta(QWidget *pai)
{
    auto *caixa = new QWidget(pai);
    auto *linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(CriaEdit(caixa, QStringLiteral("parcnpjcpf")), 1);
    bbConsultar = new TButton(QStringLiteral("Consultar"), caixa);
    bbConsultar->SetName(QStringLiteral("bbConsultar"));
    bbConsultar->SetHint(QStringLiteral("Consultar CNPJ na Receita Federal"));
    bbConsultar->SetEnabled(false);
    linha->addWidget(bbConsultar);
    return caixa;
}

// Call once, after the edits exist: each handler wraps the one found in OnExit, so a second call
// would wrap the wrapper and look up every CEP twice.
void TFormCli::LigaConsultasExternas()
{
    bbConsultar->OnClick = {this, &TFormCli::bbConsultarClick};
    for (const QString &coluna :
         {QStringLiteral("parcep"), QStringLiteral("clicepent"), QStringLiteral("clicepcob")}) {
        TDBEdit *edit = EditCampo(coluna);
        const TNotifyEvent saida = edit->OnExit; // the colour
        // The earlier exit handler is captured by value and still runs first; when there was none,
        // the colour is restored here instead.
        edit->OnExit = {this, [this, saida, coluna](QObject *sender) {
                            if (saida)
                                saida(sender);
                            else
                                RestauraCorControle(sender);
                            SaidaCEP(coluna);
                        }};
    }
    // The further addresses' entry panel: its CEP searched on the worker.
    if (PaineisListas && PaineisListas->EditCliEndCEP) {
        TEdit *cep = PaineisListas->EditCliEndCEP;
        const TNotifyEvent saida = cep->OnExit;
        cep->OnExit = {this, [this, saida](QObject *sender) {
                           // No else is needed here, since BuscaCEPOutroEndereco restores the
                           // colour itself.
                           if (saida)
                               saida(sender);
                           BuscaCEPOutroEndereco(
                               {PaineisListas->EditCliEndCEP, PaineisListas->EditCliEndRua,
                                PaineisListas->EditCliEndBai, PaineisListas->EditCliEndMunCod});
                       }};
    }
}

void TFormCli::SaidaCEP(const QString &coluna)
{
    // Ties each CEP column to the columns its answer fills. Leaving "clicepent", for instance,
    // fills cliruaent, clibaient and climuncodent through QueryCli; a column not in the table does
    // nothing.
    const struct
    {
        const char *Cep;
        const char *Rua;
        const char *Bairro;
        const char *Municipio;
    } enderecos[] = {{"parcep", "parrua", "parbai", "parmuncod"},
                     {"clicepent", "cliruaent", "clibaient", "climuncodent"},
                     {"clicepcob", "cliruacob", "clibaicob", "climuncodcob"}};
    for (const auto &e : enderecos) {
        if (coluna != QLatin1String(e.Cep))
            continue;
        const QString municipio = QString::fromLatin1(e.Municipio);
        TEnderecoCEP endereco;
        // The party's address is kept in capitals; delivery and billing as the service gives.
        endereco.Maiusculas = coluna == QLatin1String("parcep");
        endereco.DataSet = endereco.Maiusculas ? QueryPar : QueryCli;
        endereco.CampoCep = coluna;
        endereco.CampoRua = QString::fromLatin1(e.Rua);
        endereco.CampoBairro = QString::fromLatin1(e.Bairro);
        endereco.CampoMunicipio = municipio;
        endereco.EditMunicipio = EditCampo(municipio);
        endereco.DescricoesMunicipio = DescricoesCampo(municipio);
        PreencheEnderecoCEP(endereco);
        return;
    }
}

void TFormCli::bbConsultarClick(QObject *)
{
    TImportacaoReceita opcoes;
    // The document option is on only while inserting, so consulting for an existing row does not
    // ask for it.
    opcoes.Documento = Inserindo();
    opcoes.DataAbertura = true;
    opcoes.DescricoesMunicipio = DescricoesCampo(QStringLiteral("parmuncod"));
    if (ConsultaReceitaParceiro(*QueryPar, opcoes))
        EditCampo(QStringLiteral("parcnpjcpf"))->SetFocus();
}

void TFormCli::BuscaCEPOutroEndereco(const TEditsOutroEndereco &edits)
{
    // Kept before any early return, because RecebeEnderecoCEP compares an arriving answer with the
    // edits stored here and drops one that belongs to another CEP edit.
    editsOutroEndereco_ = edits;
    if (!edits.Cep)
        return;
    RestauraCorControle(edits.Cep);
    const QString digitos = ExtraiDigitos(TextoEdit(edits.Cep));
    // A street already typed is never replaced, so no search starts for it.
    if (digitos.isEmpty() || !TextoEdit(edits.Rua).trimmed().isEmpty())
        return;
    // Entries whose thread object has been destroyed read as null; dropping them keeps the list
    // from growing with each search.
    buscasCEP_.removeAll(nullptr);
    // Nine digits at most always fit an int, while ten could overflow and convert to 0.
    // "01234-567" becomes 1234567: the leading zero is lost, but RecebeEnderecoCEP converts the
    // edit in the same way, so the comparison holds.
    buscasCEP_ << new TThreadBuscadorEndereco(
        false, this,
        [this](TBuscadorEndereco &resultado, QObject *edit) { RecebeEnderecoCEP(resultado, edit); },
        edits.Cep, digitos.left(9).toInt());
}

void TFormCli::RecebeEnderecoCEP(TBuscadorEndereco &resultado, QObject *edit)
{
    const TEditsOutroEndereco &e = editsOutroEndereco_;
    if (!resultado.Encontrado || !edit || edit != e.Cep.data())
        return;
    // The user may have typed the street or another CEP meanwhile.
    const int cep = ExtraiDigitos(TextoEdit(e.Cep)).left(9).toInt();
    // The answer is used only if the edit still holds the CEP that was searched and the street is
    // still blank.
    if (cep <= 0 || cep != resultado.Cep || !TextoEdit(e.Rua).trimmed().isEmpty())
        return;
    EscreveEdit(e.Rua, resultado.Logradouro);
    EscreveEdit(e.Bairro, resultado.Bairro);
    // Without a positive code the municipality keeps its present content, though street and
    // district have been written.
    if (resultado.CodigoMunicipio > 0 && e.Municipio) {
        EscreveEdit(e.Municipio, QString());
        EscreveEdit(e.Municipio, QString::number(resultado.CodigoMunicipio));
        ExecutaSaida(e.Municipio);
    }
}

// Cancels the searches still alive. Without waiting, the list is kept so that a later call with
// esperar can still wait for those threads; after waiting, it is emptied.
void TFormCli::CancelaBuscasCEP(bool esperar)
{
    for (const QPointer<TThreadBuscadorEndereco> &busca : std::as_const(buscasCEP_)) {
        if (!busca)
            continue;
        if (esperar)
            busca->CancelarEEsperar();
        else
            busca->Cancelar();
    }
    if (esperar)
        buscasCEP_.clear();
}
