/*
 * Lets the user pick invoices by loading, order or invoice number and passes the matching codes to
 * the print manager. Each of the three edits has a lookup and a list button, and both build their
 * SQL from the same three FROM fragments, so what can be listed is also what a formula can select.
 * On print, the formulas are normalized, validated, resolved to comma lists of codes and joined
 * into one parameter string. The series and code fields belong to the invoice number and narrow it
 * to one exact invoice.
 */
#include "printing/requests/FormImprRascNF.h"
#include "printing/requests/QuadroPedidoImpressao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/Teclado.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so a test for null is enough before
// using it.
QPointer<TFormImprRascNF> FormImprRascNF;

namespace {

// Loadings of the company, not 'EX', with an outgoing invoice that stands.
const char *const FromCarregamentos =
    " from car where carempparcod = :e and coalesce(carsta, '') <> 'EX' and exists (select 1 "
    "from nf join opnf on opnfcod = nfopnfcod where nfcarcod = carcod and nfempparcod = "
    "carempparcod and opnfnat = 'S' and coalesce(nfsta, '') <> 'EX') ";
// Invoiced orders of the company with an outgoing invoice that stands.
const char *const FromPedidos =
    " from pv join par on parcod = pvparcod where pvempparcod = :e and pvsta in ('FT') and "
    "exists (select 1 from nf join opnf on opnfcod = nfopnfcod where nfpvcod = pvcod and "
    "nfempparcod = pvempparcod and opnfnat = 'S' and coalesce(nfsta, '') <> 'EX') ";
// Invoices of the company that stand, outgoing or customer returns.
const char *const FromNotas =
    " from nf join opnf on opnfcod = nfopnfcod and (opnfnat = 'S' or opnftopnfcod = 'DC') join "
    "par on parcod = nfparcod where nfempparcod = :e and nfcod > 0 and coalesce(nfsta, '') <> "
    "'EX' ";

// Writes the current company's number in place of each ":e", which leaves :0 as the one bound
// parameter; for company 3 the loadings fragment reads "carempparcod = 3". The fragments end in a
// space, so callers can append "and ..." directly.
QString ComEmpresa(const char *sql)
{
    return QString::fromLatin1(sql).replace(QStringLiteral(":e"),
                                            QString::number(Sessao.CodigoEmpresa));
}

} // namespace

TFormImprRascNF::TFormImprRascNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprRascNF"));
    SetCaption(QStringLiteral("Imprimir Rascunho"));
    SetKeyPreview(true);
    resize(520, 310);

    const TQuadroPedidoImpressao q =
        CriaQuadroPedidoImpressao(*this, QStringLiteral("Imprimir Rascunho"),
                                  QStringLiteral("IMPRIMIR RASCUNHO [V24.02.20.1]"));
    ToolBar1 = q.Barra;
    tbImprimir = q.Imprimir;
    tbAjuda = q.Ajuda;
    tbSair = q.Sair;
    Panel5 = q.Titulo;
    Panel1 = q.Painel;
    QGridLayout *g = q.Grade;
    AdicionaLinhaCodigo(q, 0, QStringLiteral("Carregamento:"), QStringLiteral("EditCar"), EditCar,
                        &bbLCar);
    AdicionaLinhaCodigo(q, 1, QStringLiteral("Pedido:"), QStringLiteral("EditPed"), EditPed,
                        &bbLPed);
    AdicionaLinhaCodigo(q, 2, QStringLiteral("Nota Fiscal:"), QStringLiteral("EditNum"), EditNum,
                        &bbLNum);
    AdicionaLinhaCodigo(q, 3, QStringLiteral("Série"), QStringLiteral("EditSerie"), EditSerie,
                        nullptr);
    AdicionaLinhaCodigo(q, 4, QStringLiteral("Código"), QStringLiteral("EditNFCod"), EditNFCod,
                        nullptr);
    // Series and code are not typed: they come from the lookup or the list and must stay in step
    // with the invoice number.
    for (TEdit *e : {EditSerie, EditNFCod})
        e->SetReadOnly(true);
    g->addWidget(new TLabel(QStringLiteral("Modelo"), Panel1), 5, 0);
    CBModelo = new TComboBox(Panel1);
    CBModelo->SetName(QStringLiteral("CBModelo"));
    CBModelo->SetStyle(csDropDownList);
    CBModelo->Items().AddStrings(
        {QStringLiteral("TODOS"), QStringLiteral("RASCUNHO"), QStringLiteral("DANFE")});
    CBModelo->SetItemIndex(0);
    g->addWidget(CBModelo, 5, 1);
    // Hidden field that takes the code chosen in a list, so that a cancelled list leaves the
    // visible edit untouched.
    EditAux = new TEdit(Panel1);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->SetVisible(false);

    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    // One row for each code edit: its list button and the fields that its lookup fills. The
    // invoice's two fields stand in the order of the columns in SqlCodigo, nfserie and then nfcod.
    const struct
    {
        TEdit *edit;
        TSpeedButton *botao;
        QList<QWidget *> descricoes;
    } lookups[] = {
        {EditCar, bbLCar, {}}, {EditPed, bbLPed, {}}, {EditNum, bbLNum, {EditSerie, EditNFCod}}};
    for (const auto &l : lookups) {
        l.edit->OnKeyPress = {this, &TFormImprRascNF::EditKeyPress};
        // The lambdas below copy this pointer. They outlive the constructor, while the lookups
        // array and the reference l do not.
        TSpeedButton *botao = l.botao;
        LigaLookupCodigo(
            l.edit, l.descricoes, botao, [this, botao] { return SqlCodigo(botao); },
            [this, botao] { return SqlListagem(botao); });
        botao->OnClick = {this, &TFormImprRascNF::ListagemClick};
    }
    tbImprimir->OnClick = {this, &TFormImprRascNF::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(ContextoAjudaPedidoImpressao); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

// The inherited handler is passed on as a callback instead of being called here. DMVen may be
// null, in which case no data source is given.
void TFormImprRascNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc asks before closing while the sales module's loading is being edited.
    TrataTeclasCadastro(
        DMVen ? DMVen->DsCar : nullptr, key, ContextoAjudaPedidoImpressao, nullptr, this,
        [this, sender, &key, shift] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormImprRascNF::FormKeyPress(QObject *sender, QChar &key)
{
    // Runs before the inherited handler, which therefore sees the key as this call leaves it.
    EnterComoTab(this, key);
    TFormBase::FormKeyPress(sender, key);
}

void TFormImprRascNF::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Clears the global only when it points to this form, so destroying a second instance does not
    // lose the first.
    if (FormImprRascNF == this)
        FormImprRascNF = nullptr;
}

// The space key is offered to the list first. The key may be null afterwards, which is why the
// filter tests for that before looking at the character.
void TFormImprRascNF::EditKeyPress(QObject *sender, QChar &key)
{
    QObject *botao = sender == EditCar   ? static_cast<QObject *>(bbLCar)
                     : sender == EditPed ? static_cast<QObject *>(bbLPed)
                                         : static_cast<QObject *>(bbLNum);
    EspacoAbreListagem(sender, key, nullptr, botao);
    // Formulas: digits, "-", "?" and ";" besides what the numeric filter takes.
    if (!key.isNull() && !QStringLiteral("-?;").contains(key))
        FiltraTeclaNumerica(key);
}

// An invoice number can occur in more than one series. The descending order puts the highest
// series first and, within it, the highest code.
QString TFormImprRascNF::SqlCodigo(QObject *botao) const
{
    if (botao == bbLCar)
        return QStringLiteral("select carcod") + ComEmpresa(FromCarregamentos) +
               QStringLiteral("and carcod = :0");
    if (botao == bbLPed)
        return QStringLiteral("select pvcod") + ComEmpresa(FromPedidos) +
               QStringLiteral("and pvcod = :0");
    return QStringLiteral("select nfserie, nfcod") + ComEmpresa(FromNotas) +
           QStringLiteral("and nfnum = :0 order by nfserie desc, nfcod desc");
}

// The codes are cast to text so that "like" can compare them with a typed pattern. The leading
// columns matter: ListagemClick receives the first one in EditAux and, for invoices, the next two
// in EditSerie and EditNFCod, so new columns belong at the end.
QString TFormImprRascNF::SqlListagem(QObject *botao) const
{
    if (botao == bbLCar)
        return QStringLiteral("select carcod as Código, carempparcod as Empresa, "
                              "to_char(carcadhorario, 'dd/mm/yyyy HH24:MI:SS') as Horário, "
                              "(select parfan from par where parcod = carparcod) as Motorista") +
               ComEmpresa(FromCarregamentos) +
               QStringLiteral("and cast(carcod as varchar(10)) like :0 order by Código desc "
                              "limit 1000");
    if (botao == bbLPed)
        return QStringLiteral("select pvcod as Codigo, pvsta as Sta, pardes as Razao") +
               ComEmpresa(FromPedidos) +
               QStringLiteral("and cast(pvcod as varchar(254)) like :0 order by pvcod desc, "
                              "pvempparcod desc");
    return QStringLiteral("select nfnum as Numero, nfserie as Serie, nfcod as Codigo, nfparcod "
                          "as Parceiro, pardes as Razao") +
           ComEmpresa(FromNotas) +
           QStringLiteral("and cast(nfnum as varchar(254)) like :0 order by nfnum desc, nfserie "
                          "desc, nfparcod, nfempparcod");
}

void TFormImprRascNF::ListagemClick(QObject *sender)
{
    TEdit *edit = sender == bbLCar ? EditCar : sender == bbLPed ? EditPed : EditNum;
    // Emptied first so that text found here after the list closes can only be a new choice.
    EditAux->Clear();
    QList<QWidget *> codigos{EditAux};
    if (sender == bbLNum)
        codigos << EditSerie << EditNFCod;
    MostraListagem(nullptr, codigos, false, true, false, SqlListagem(sender), {});
    if (!EditAux->Text().isEmpty()) {
        // Series and code are saved before the number is set and written back after it, because
        // changing the edit may set off its lookup, which could replace the chosen invoice's
        // series and code with those of another one.
        const QString serie = EditSerie->Text();
        const QString nfcod = EditNFCod->Text();
        edit->SetText(EditAux->Text());
        EditSerie->SetText(serie);
        EditNFCod->SetText(nfcod);
    }
    edit->SetFocus();
}

// Resolves one edit's formula in three steps: no items, a single number that needs no query, or a
// query over the ranges. An empty result is kept for "nothing found", so an unused edit has to
// give "0" instead.
QString TFormImprRascNF::CodigosDaFormula(TEdit *edit, const QStringList &itens) const
{
    if (itens.isEmpty())
        return QStringLiteral("0");
    // Nine digits at most, so toInt cannot overflow: 999999999 is below the int limit of
    // 2147483647.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    const bool unico = itens.size() == 1 && numero.match(itens.first()).hasMatch();
    // With a code at hand the number stands for that one invoice. Without it the query below
    // collects the invoices of every series that carry the number.
    if (edit == EditNum && unico && !EditNFCod->Text().isEmpty())
        return QString::number(EditNFCod->Text().toInt());
    // The conversion drops leading zeros, so "007" goes out as "7". No query runs, so the
    // conditions of the FROM fragment are not checked here.
    if (unico && edit != EditNum)
        return QString::number(itens.first().toInt());
    // For invoices the ranges apply to nfnum but the codes collected are nfcod, since P_NFCOD
    // expects codes: a formula of 100-102 gives the nfcod of each invoice numbered from 100 to
    // 102.
    QString sql;
    if (edit == EditCar)
        sql = QStringLiteral("select carcod") + ComEmpresa(FromCarregamentos) +
              QStringLiteral("and ") + MontaCondicaoFaixas(QStringLiteral("carcod"), itens) +
              QStringLiteral("order by carcod");
    else if (edit == EditPed)
        sql = QStringLiteral("select pvcod") + ComEmpresa(FromPedidos) + QStringLiteral("and ") +
              MontaCondicaoFaixas(QStringLiteral("pvcod"), itens) +
              QStringLiteral("order by pvcod");
    else
        sql = QStringLiteral("select nfcod") + ComEmpresa(FromNotas) + QStringLiteral("and ") +
              MontaCondicaoFaixas(QStringLiteral("nfnum"), itens) +
              QStringLiteral("order by nfcod");
    // With no rows the joined text is empty, which the caller takes as nothing to print.
    QStringList codigos;
    const auto consulta = AbreConsultaSQL(sql);
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        codigos << consulta->Fields(0).AsString();
    return codigos.join(QLatin1Char(','));
}

void TFormImprRascNF::tbImprimirClick(QObject *)
{
    // The wait window closes and the controls come back in every case, also after an error.
    struct Reabilita
    {
        TFormImprRascNF *f;
        ~Reabilita()
        {
            FechaAguarde();
            f->Panel1->SetEnabled(true);
            f->tbImprimir->SetEnabled(true);
            f->tbSair->SetEnabled(true);
        }
    };
    MostraAguarde(2);
    // Created after the wait window opens and before the controls are disabled, so each return
    // below undoes both.
    Reabilita reabilita{this};
    Panel1->SetEnabled(false);
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    // The normalized text goes back into the edits, and the tests below read it from there.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->SetText(NormalizaFormula(e->Text()));
    if (EditCar->Text().isEmpty() && EditPed->Text().isEmpty() && EditNum->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a fórmula corretamente."), MENS_ADVERTENCIA);
        return;
    }
    // Index 0 is the loading, 1 the order and 2 the invoice in all three arrays. An empty edit
    // skips validation and leaves its item list empty, which later becomes "0".
    QStringList itens[3];
    TEdit *const edits[3] = {EditCar, EditPed, EditNum};
    for (int i = 0; i < 3; ++i)
        if (!edits[i]->Text().isEmpty() && !ValidaFormula(edits[i]->Text(), itens[i]))
            return;
    QString codigos[3];
    // A single formula that finds nothing stops the whole print, even if the other two have codes.
    for (int i = 0; i < 3; ++i) {
        codigos[i] = CodigosDaFormula(edits[i], itens[i]);
        if (codigos[i].isEmpty()) {
            MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
            return;
        }
    }
    AbreGerenciadorImpressao(
        QStringLiteral("RASCUNHO_NF"),
        QStringLiteral("P_CARCOD=") + codigos[0] + QStringLiteral("&P_NFCOD=") + codigos[2] +
            QStringLiteral("&P_PVCOD=") + codigos[1] + QStringLiteral("&P_STA=") +
            QString::number(std::max(0, CBModelo->ItemIndex())));
}
