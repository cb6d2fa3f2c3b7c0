/*
 * Carries the shared work of a price-policy screen over two queries, header and lines, that the
 * derived screen registers with DefinePolitica before anything else uses them. Saving runs from
 * tbGravarClick, which checks and posts the header, to the screen's AplicaPolitica, which can use
 * GravaNaTransacao to write everything and then clear both caches. Code 0 stands for a header not
 * yet saved, both when reading the current code and when linking copied lines. Copying takes two
 * steps: LinhasSalvas reads the stored lines into memory and RepoeLinhas appends them under the
 * new header.
 */
#include "products/FormPoliticaPreco.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>

TFormPoliticaPreco::TFormPoliticaPreco(QWidget *parent) : TFormCRUDDataSet(parent) {}

TFormPoliticaPreco::~TFormPoliticaPreco() = default;

// Keeps only the pointers, so the queries must outlive their use here; the other methods
// dereference them without a null check.
void TFormPoliticaPreco::DefinePolitica(TQuery *cabecalho, TQuery *linhas, const QString &tabela,
                                        const QString &prefixo)
{
    cabecalho_ = cabecalho;
    linhas_ = linhas;
    tabela_ = tabela;
    prefixo_ = prefixo;
}

QString TFormPoliticaPreco::Coluna(const char *sufixo) const
{
    return prefixo_ + QString::fromLatin1(sufixo);
}

TToolButton *TFormPoliticaPreco::MontaPolitica(const TConfiguracaoCadastro &c,
                                               const QString &textoAtivar, const QString &nomeCopia,
                                               const QString &textoCopia)
{
    MontaCadastro(*this, c);
    tbAtivarDesativar = ToolBar1->AddButton(QStringLiteral("tbAtivarDesativar"), textoAtivar);
    TToolButton *copia = ToolBar1->AddButton(nomeCopia, textoCopia);
    // Assigned after MontaCadastro so that these handlers are the ones left on the buttons.
    tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbExcluir->OnClick = {this, [this](QObject *s) { tbExcluirClick(s); }};
    tbAtivarDesativar->OnClick = {this, [this](QObject *s) { tbAtivarDesativarClick(s); }};
    return copia;
}

void TFormPoliticaPreco::CriaDescricao(QGridLayout *grade, int &linha, TDataSource *fonte,
                                       const QString &campo)
{
    CriaRotuloGrade(grade, linha, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 = CriaDBEditCampo(Cliente(), fonte, QStringLiteral("DBEdit1"), campo);
    // The increment moves the caller's row counter on, so the next row created lands below this
    // one.
    grade->addWidget(DBEdit1, linha++, 1);
}

void TFormPoliticaPreco::CriaVigencia(QGridLayout *grade, int &linha, QWidget *aoLado)
{
    CriaRotuloGrade(grade, linha, QStringLiteral("LabelVigencia"), QStringLiteral("Vigência"));
    auto *vigencia = new QHBoxLayout;
    DTPini = new TDateTimePicker(Cliente());
    DTPini->SetName(QStringLiteral("DTPini"));
    DTPfim = new TDateTimePicker(Cliente());
    DTPfim->SetName(QStringLiteral("DTPfim"));
    vigencia->addWidget(DTPini);
    vigencia->addWidget(new TLabel(QStringLiteral("até"), Cliente()));
    vigencia->addWidget(DTPfim);
    if (aoLado)
        vigencia->addWidget(aoLado);
    vigencia->addStretch(1);
    grade->addLayout(vigencia, linha++, 1);
}

// One pair is held at a time: a second call replaces the first. The function must not be empty,
// since Enter calls it without testing it.
void TFormPoliticaPreco::ConfirmaComEnter(TEdit *edit, std::function<void()> confirma)
{
    editConfirma_ = edit;
    confirma_ = std::move(confirma);
}

void TFormPoliticaPreco::FormKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r') && editConfirma_ && editConfirma_->hasFocus()) {
        // Clearing the key consumes Enter even when the header is not being edited; in that case
        // nothing is confirmed and the focus stays where it is.
        key = QChar();
        if (Editando())
            confirma_();
        return;
    }
    TFormCRUDDataSet::FormKeyPress(sender, key);
}

// A stored 0 cannot be told from a null or missing column, so callers treat only codes above 0 as
// saved.
int TFormPoliticaPreco::InteiroCampo(const TDataSet &d, const char *campo)
{
    const TField *f = d.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

int TFormPoliticaPreco::CodigoPolitica() const
{
    return InteiroCampo(*cabecalho_, Coluna("cod").toLatin1().constData());
}

bool TFormPoliticaPreco::PoliticaSalva(bool consulta) const
{
    // The order matters: the code is read only once the query is known to be open and to have a
    // row.
    return consulta && cabecalho_->Active() && !cabecalho_->IsEmpty() && CodigoPolitica() > 0;
}

void TFormPoliticaPreco::NovaPolitica()
{
    Cadastro()->Novo();
    // The clock is read once, so both pickers get exactly the same moment.
    const QDateTime agora = DataHoraServidor();
    DTPini->SetDateTime(agora);
    DTPfim->SetDateTime(agora);
}

int TFormPoliticaPreco::MostraPolitica(TDataSet &d)
{
    const int codigo = InteiroCampo(d, Coluna("cod").toLatin1().constData());
    // With code 0 the pickers keep what they show, so a new header does not lose its dates here; a
    // null date on a saved header also leaves its picker unchanged.
    if (codigo > 0) {
        const TField &inicio = d.FieldByName(Coluna("dtini"));
        const TField &fim = d.FieldByName(Coluna("dtfim"));
        if (!inicio.IsNull())
            DTPini->SetDate(inicio.AsDate());
        if (!fim.IsNull())
            DTPfim->SetDate(fim.AsDate());
    }
    // The caption names the action, not the state: status "A" shows "Desativar", and any other
    // value, null included, shows "Ativar".
    tbAtivarDesativar->SetCaption(d.FieldByName(Coluna("sta")).AsString() == u"A"
                                      ? QStringLiteral("Desativar")
                                      : QStringLiteral("Ativar"));
    return codigo;
}

void TFormPoliticaPreco::ReabrePolitica(int codigo)
{
    cabecalho_->Close();
    cabecalho_->Params()[0].SetValue(Variant(codigo));
    cabecalho_->Open();
    // Called directly so that the buttons and pickers follow the reopened record, even when the
    // result is empty.
    DataSetAfterScroll(*cabecalho_);
}

void TFormPoliticaPreco::tbGravarClick(QObject *)
{
    if (cabecalho_->State() != dsInsert && cabecalho_->State() != dsEdit)
        return;
    // Read before Post, which takes the query out of the edit state and would hide whether this
    // was an insertion or an alteration.
    const bool alteracao = cabecalho_->State() == dsEdit;
    try {
        ValidaAntesDeGravar();
        // The pickers are not bound to the query, so their dates reach the header only here, after
        // the checks have passed.
        cabecalho_->FieldByName(Coluna("dtini")).SetAsDate(DTPini->Date());
        cabecalho_->FieldByName(Coluna("dtfim")).SetAsDate(DTPfim->Date());
        cabecalho_->Post();
    } catch (const Exception &e) {
        // A refused check (TExcecaoDataSet) has focused its field already.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Post has already left the edit state. Without this Edit, a second "Gravar" after a refused
    // save would return at the first test and the pending header could not be corrected.
    if (!AplicaPolitica(alteracao) && cabecalho_->UpdatesPending())
        cabecalho_->Edit();
}

bool TFormPoliticaPreco::GravaNaTransacao(const std::function<void()> &grava,
                                          const std::function<QString(const Exception &)> &falha)
{
    try {
        TEscopoTransacao transacao(this);
        grava();
        transacao.Confirmar();
    } catch (const Exception &e) {
        // The transaction object is already destroyed at this point, so whatever the failure
        // function undoes happens outside that scope.
        MostraMensagem(falha ? falha(e) : e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    // Reached only after Confirmar. Committing the caches earlier would make them forget pending
    // changes that the database had not accepted.
    cabecalho_->CommitUpdates();
    linhas_->CommitUpdates();
    return true;
}

void TFormPoliticaPreco::ExcluiPolitica(const QString &objeto, const QString &campoMostrado,
                                        const std::function<void(int)> &recusaEmUso)
{
    const int codigo = CodigoPolitica();
    if (codigo <= 0)
        return;
    if (MostraMensagem(
            QStringLiteral("tem certeza que deseja excluir ") + objeto + QStringLiteral("\r\n\"") +
                cabecalho_->FieldByName(campoMostrado).AsString() + QStringLiteral("\"?"),
            MENS_EXCLUSAO) != mrYes)
        return;
    try {
        TEscopoTransacao transacao(this);
        // Runs inside the transaction and before the delete, so an exception from it skips both
        // the deletion and the confirmation.
        recusaEmUso(codigo);
        ExecutaSQL(QStringLiteral("delete from ") + tabela_ + QStringLiteral(" where ") +
                       Coluna("cod") + QStringLiteral(" = :0"),
                   Variant(codigo));
        transacao.Confirmar();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Reopening on 0 takes the deleted header off the screen; a refused deletion returns earlier
    // and leaves it shown.
    ReabrePolitica(0);
}

// Uses a query of its own, so the cursor and cache of the screen's lines stay untouched. The SQL
// must take the code as its first parameter. Values follow the order of the column names: three
// rows read for two columns give three lists of two values.
QList<QList<Variant>> TFormPoliticaPreco::LinhasSalvas(const QString &sql, int codigo,
                                                       const QStringList &campos)
{
    QList<QList<Variant>> linhas;
    TQuery origem(&dbvux());
    origem.SQL().SetText(sql);
    origem.Params()[0].SetValue(Variant(codigo));
    origem.Open();
    for (; !origem.Eof(); origem.Next()) {
        QList<Variant> valores;
        for (const QString &campo : campos)
            valores.append(origem.FieldByName(campo).Value());
        linhas.append(valores);
    }
    return linhas;
}

void TFormPoliticaPreco::RepoeLinhas(const QString &campoLigacao, const QStringList &campos,
                                     const QList<QList<Variant>> &valores)
{
    linhas_->Close();
    linhas_->Params()[0].SetValue(Variant(0));
    linhas_->Open();
    for (const QList<Variant> &linha : valores) {
        linhas_->Append();
        linhas_->FieldByName(campoLigacao).SetAsInteger(0);
        // Values are matched by position, so the names must come in the same order as when the
        // rows were read, and each row needs at least as many values as there are names.
        for (qsizetype i = 0; i < campos.size(); ++i)
            linhas_->FieldByName(campos[i]).SetValue(linha[i]);
        linhas_->Post();
    }
}

void TFormPoliticaPreco::PerguntaLinhaExistente(const QString &campos, const Variant &valores,
                                                const std::function<void()> &alterar,
                                                const std::function<void()> &limpar)
{
    // Locate also moves the cursor to the matching line, which is the one the alteration or the
    // deletion below then acts on.
    if (!linhas_->Active() || !linhas_->Locate(campos, valores))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == u"mrAlterar") {
        alterar();
        return;
    }
    if (resposta == u"mrExcluir")
        linhas_->Delete();
    // Also reached when the answer is neither of the two: the line stays as it was and only the
    // panel is cleared.
    limpar();
}

// Leaves the line open: the caller fills the fields, including the search columns of an appended
// line, and posts it.
void TFormPoliticaPreco::EditaOuAcrescentaLinha(const QString &campos, const Variant &valores)
{
    if (linhas_->Locate(campos, valores))
        linhas_->Edit();
    else
        linhas_->Append();
}
