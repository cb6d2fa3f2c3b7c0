/*
 * Edits the session company's sale restrictions as a list held in memory. CarregaLista fills
 * QRestrVenda, the entry group adds or changes its rows, and nothing reaches the database until
 * tbGravarClick deletes the company's rows and inserts the list again. The entry edits are not
 * bound to the dataset: IncluiRestr carries their text into it through ValidaRestr, GravaRestr,
 * PreencheRestr and Post, in that order, while CopiaRestr brings a row back into the edits. On
 * this screen a line is found by product code plus packaging code, and DefineModo decides whether
 * entry is open.
 */
#include "products/FormRestrVenda.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself once the form is destroyed, so it does not dangle after the
// screen closes.
QPointer<TFormRestrVenda> FormRestrVenda;

TFormRestrVenda::TFormRestrVenda(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRestrVenda"));
    SetCaption(QStringLiteral("Restrição de Produtos"));
    SetKeyPreview(true);
    resize(780, 480);

    QRestrVenda = new TQuery(&dbvux(), this);
    QRestrVenda->setObjectName(QStringLiteral("QRestrVenda"));
    // The descriptions come from subqueries, not joins, so a row whose product or packaging is
    // gone still appears, with a null description. That matters because the save rewrites the
    // table from this list: a row dropped by a join would be deleted for good.
    for (const char *linha :
         {"select ", "restrvendaempparcod ", ",restrvendacliparcod ", ",restrvendaprocod ",
          ",(select prodes from pro where procod = restrvendaprocod) as prodes ",
          ",(select proref from pro where procod = restrvendaprocod) as proref ",
          ",restrvendauvecod ",
          ",(select uvedes from uve where uvecod = restrvendauvecod) as prouvedes ",
          ",restrvendaqtde ", ",restrvendadias ", "from restrvenda ",
          "where restrvendaempparcod = :0 ", "order by  prodes "})
        QRestrVenda->SQL().Add(QString::fromLatin1(linha));
    // The hidden fields are still needed. The save reads restrvendacliparcod and restrvendauvecod
    // from each row, and Locate matches on the latter.
    QRestrVenda->AddField(QStringLiteral("restrvendaempparcod"), ftInteger).SetVisible(false);
    QRestrVenda->AddField(QStringLiteral("restrvendacliparcod"), ftInteger).SetVisible(false);
    QRestrVenda->AddField(QStringLiteral("restrvendaprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cod."));
    QRestrVenda->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Ref."))
        .SetDisplayWidth(15);
    QRestrVenda->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetDisplayWidth(40);
    QRestrVenda->AddField(QStringLiteral("restrvendauvecod"), ftInteger).SetVisible(false);
    QRestrVenda->AddField(QStringLiteral("prouvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"))
        .SetDisplayWidth(20);
    QRestrVenda->AddField(QStringLiteral("restrvendaqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"));
    QRestrVenda->AddField(QStringLiteral("restrvendadias"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Dias"));
    // With cached updates, Post and Delete change the list in memory only. Without them an edit
    // would try to reach the table before the user confirms with tbGravar.
    QRestrVenda->SetCachedUpdates(true);
    DsRestrVenda = CriaFonteCadastro(this, QStringLiteral("DsRestrVenda"), QRestrVenda);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("RESTRIÇÃO DE VENDA [v20.04.02.01]");
    c.Botoes = bcAlterar | bcGravar | bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.LigaFormulario = false;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.TeclasProprias = false;
    new TControladorCadastro(this, c);
    // Both handlers are assigned after the controller is built, so these are the ones that remain
    // on the buttons.
    tbAlterar->OnClick = {this, &TFormRestrVenda::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormRestrVenda::tbGravarClick};

    auto *layout = new QVBoxLayout(Cliente());
    gbPro = new TGroupBox(QString(), Cliente());
    gbPro->SetName(QStringLiteral("gbPro"));
    layout->addWidget(gbPro);
    auto *grade = new QGridLayout(gbPro);
    // Builds an entry edit inside gbPro. Read-only ones come from CriaEditDescricao and show what
    // the lookup returns; the others are typed by the user. Having them all in one group lets
    // gbPro->OnExit ignore moves between them.
    auto edit = [this](const char *nome, bool somenteLeitura) {
        auto *e =
            somenteLeitura ? CriaEditDescricao(gbPro, QString::fromLatin1(nome)) : new TEdit(gbPro);
        e->SetName(QString::fromLatin1(nome));
        return e;
    };
    CriaRotuloGrade(grade, 0, QStringLiteral("LabelProduto"), QStringLiteral("Produto"));
    EditProcod = edit("EditProcod", false);
    bbPro = CriaBotaoLista(gbPro, QStringLiteral("bbPro"), QStringLiteral("Listagem de Produtos"));
    EditProDes = edit("EditProDes", true);
    PoeLinhaCodigo(grade, 0, EditProcod, bbPro, nullptr, EditProDes);
    CriaRotuloGrade(grade, 1, QStringLiteral("LabelEmbalagem"), QStringLiteral("Embalagem"));
    EditUVEDes = edit("EditUVEDes", true);
    EditUn = edit("EditUn", true);
    EditMult = edit("EditMult", true);
    // Filled by the lookup and never shown. ValidaRestr, GravaRestr, PreencheRestr and CopiaRestr
    // read it as the second half of the line's key.
    EditUVECod = edit("EditUVECod", true);
    EditUVECod->SetVisible(false);
    auto *embalagem = new QHBoxLayout;
    embalagem->addWidget(EditUVEDes, 1);
    embalagem->addWidget(new TLabel(QStringLiteral("Un"), gbPro));
    embalagem->addWidget(EditUn);
    embalagem->addWidget(new TLabel(QStringLiteral("Mult."), gbPro));
    embalagem->addWidget(EditMult);
    grade->addLayout(embalagem, 1, 1);
    CriaRotuloGrade(grade, 2, QStringLiteral("LabelQtde"), QStringLiteral("Qtde"));
    EditQtde = edit("EditQtde", false);
    auto *quantidades = new QHBoxLayout;
    quantidades->addWidget(EditQtde);
    quantidades->addWidget(new TLabel(QStringLiteral("Dias"), gbPro));
    EditDias = edit("EditDias", false);
    quantidades->addWidget(EditDias);
    quantidades->addStretch(1);
    grade->addLayout(quantidades, 2, 1);
    grade->setColumnStretch(1, 1);

    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsRestrVenda);
    layout->addWidget(DBGrid1, 1);
    DBGrid1->OnDblClick = {this, &TFormRestrVenda::DBGrid1DblClick};
    // Leaving the entry group clears it.
    gbPro->OnExit = {this, [this](QObject *) { LimpaEntrada(); }};

    // These input helpers do not replace the checks in ValidaRestr, which still parses both texts
    // before they are used.
    TCompCtrl::Cria(EditQtde)->AceitarDecimal();
    TCompCtrl::Cria(EditDias)->AceitarNumeros();
    // By code the product comes with its main packaging; the listing offers every packaging.
    TCriadorLookup::Create(
        EditProcod, {EditUVECod, EditProDes, EditUVEDes, EditUn, EditMult}, bbPro,
        ConsultasLookup(
            QStringLiteral("select uvecod, prodes, uvedes, uveun, uvemult from pro join uve on "
                           "uveprocod = procod and uvetipo = 'P' where procod = :0"),
            QStringLiteral("select procod as codigo,uvecod as EmbCod       ,prodes as "
                           "descricao,uvedes as Embalagem, uveun as Unidade, uvemult as Mult    "
                           "    ,cast(proref as varchar(15)) as Referencia,cast(uvecodbar as "
                           "varchar(20)) as Codigo_Barra from pro      join uve on uveprocod = "
                           "procod where prodes like :0 order by prodes")));
    // Keeps the handler found on the edit once the lookup exists and runs it before CopiaRestr.
    // The order matters: CopiaRestr needs the packaging code in EditUVECod, and replacing the
    // handler without calling it would lose the lookup by code.
    const TNotifyEvent saida = EditProcod->OnExit;
    EditProcod->OnExit = {this, [this, saida](QObject *s) {
                              if (saida)
                                  saida(s);
                              CopiaRestr();
                          }};
    // The same chaining for the list button, so a product picked from the listing is also checked
    // against the lines already entered.
    const TNotifyEvent lista = bbPro->OnClick;
    bbPro->OnClick = {this, [this, lista](QObject *s) {
                          if (lista)
                              lista(s);
                          CopiaRestr();
                      }};
    // The screen starts in browsing mode; the controls DefineModo touches must all exist by now,
    // which is why it comes last.
    DefineModo(false);
}

TFormRestrVenda::~TFormRestrVenda() = default;

// Reads the company's rows again. The query is closed before its parameter changes, so that Open
// runs it with the company code the session holds now.
void TFormRestrVenda::CarregaLista()
{
    QRestrVenda->Close();
    QRestrVenda->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QRestrVenda->Open();
}

// Runs whenever the form is shown: the list is read again from the database and the mode returns
// to browsing, whatever state the screen was left in.
void TFormRestrVenda::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    CarregaLista();
    DefineModo(false);
}

void TFormRestrVenda::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in "Dias" adds the line instead of moving on.
    if (key == QChar(u'\r') && EditDias->hasFocus()) {
        // The key is blanked and the base handler skipped, so one Enter does not both add the line
        // and move the focus. IncluiRestr sets the focus itself.
        key = QChar();
        IncluiRestr();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

// Single place where the mode changes. editando_ is kept along with the controls because
// DBGrid1DblClick tests it.
void TFormRestrVenda::DefineModo(bool editando)
{
    editando_ = editando;
    tbAlterar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    // The grid is read-only in both modes, since rows change through the entry group. Enabling it
    // while editing serves to choose a row by double click.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetEnabled(editando);
    EditProcod->SetEnabled(editando);
    bbPro->SetEnabled(editando);
}

void TFormRestrVenda::tbAlterarClick(QObject *)
{
    // The mode comes first: EditProcod is disabled while browsing, so it could not take the focus
    // before this call.
    DefineModo(true);
    if (EditProcod->CanFocus())
        EditProcod->SetFocus();
}

// Empties the entry, including the hidden EditUVECod; a packaging code left behind could be paired
// with the next product typed. The dataset is not touched.
void TFormRestrVenda::LimpaEntrada()
{
    for (TEdit *e :
         {EditProcod, EditProDes, EditUVECod, EditUVEDes, EditUn, EditMult, EditQtde, EditDias})
        e->SetText(QString());
}

// Checks the entry from top to bottom and stops at the first problem, so the user sees one message
// and lands on the field to correct. Returns true only when quantity and days can both be parsed.
bool TFormRestrVenda::ValidaRestr()
{
    // Shows the warning, moves the focus and returns false, which lets each check below refuse in
    // a single return.
    auto recusa = [](TEdit *e, const QString &mensagem) {
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        if (e->CanFocus())
            e->SetFocus();
        return false;
    };
    // A product whose packaging was not found is no product to restrict.
    if (EditProcod->Text().trimmed().isEmpty() || EditUVECod->Text().trimmed().isEmpty())
        return recusa(EditProcod, QStringLiteral("Informe o código."));
    double qtde = 0;
    if (EditQtde->Text().trimmed().isEmpty())
        return recusa(EditQtde, QStringLiteral("Informe a Quantidade."));
    if (!TryStrToFloat(EditQtde->Text().trimmed(), qtde))
        return recusa(EditQtde, QStringLiteral("Quantidade inválida: informe um número."));
    if (EditDias->Text().trimmed().isEmpty())
        return recusa(EditDias, QStringLiteral("Informe os Dias."));
    // The converted number is discarded here and only ok counts. "30" passes, while "1.5" or a
    // value beyond the range of int, such as 3000000000, is refused. PreencheRestr repeats the
    // conversion without testing it.
    bool ok = false;
    EditDias->Text().trimmed().toInt(&ok);
    if (!ok)
        return recusa(EditDias, QStringLiteral("Dias inválidos: informe um número inteiro."));
    return true;
}

// Adds or changes one line in memory. GravaRestr must run before PreencheRestr, because fields can
// be assigned only while the dataset is in edit or insert state, and the entry is cleared after
// Post because PreencheRestr reads its values from the edits.
void TFormRestrVenda::IncluiRestr()
{
    if (!ValidaRestr())
        return;
    GravaRestr();
    PreencheRestr();
    // Closes the edit or insert that GravaRestr opened. The row stays in the cache until
    // tbGravarClick writes the list.
    QRestrVenda->Post();
    LimpaEntrada();
    if (EditProcod->CanFocus())
        EditProcod->SetFocus();
}

// Saves nothing itself: it only puts the dataset in the right state for PreencheRestr. If product
// 10 with packaging 3 is in the list, entering it again edits that row, while product 10 with
// packaging 4 appends a new one. This keeps entry from duplicating a product and packaging pair.
void TFormRestrVenda::GravaRestr()
{
    const Variant chave = VarArrayOf({Variant(EditProcod->Text().trimmed().toInt()),
                                      Variant(EditUVECod->Text().trimmed().toInt())});
    if (QRestrVenda->Locate(QStringLiteral("restrvendaprocod;restrvendauvecod"), chave))
        QRestrVenda->Edit();
    else
        QRestrVenda->Append();
}

// Copies the entry into the row opened by GravaRestr; the dataset must already be in edit or
// insert state and the entry accepted by ValidaRestr. restrvendacliparcod is not assigned, so an
// edited row keeps the client it had.
void TFormRestrVenda::PreencheRestr()
{
    TQuery *q = QRestrVenda;
    const Variant produto(EditProcod->Text().trimmed().toInt());
    const Variant embalagem(EditUVECod->Text().trimmed().toInt());
    q->FieldByName(QStringLiteral("restrvendaempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    q->FieldByName(QStringLiteral("restrvendaprocod")).SetValue(produto);
    // prodes, proref and prouvedes are computed by the query when it is opened, so a row added in
    // memory would show them blank. They are looked up here by code to fill the grid at once.
    q->FieldByName(QStringLiteral("prodes"))
        .SetValue(
            RetornaValorSQL(QStringLiteral("select prodes from pro where procod = :0"), produto));
    q->FieldByName(QStringLiteral("proref"))
        .SetValue(
            RetornaValorSQL(QStringLiteral("select proref from pro where procod = :0"), produto));
    q->FieldByName(QStringLiteral("restrvendauvecod")).SetValue(embalagem);
    q->FieldByName(QStringLiteral("prouvedes"))
        .SetValue(
            RetornaValorSQL(QStringLiteral("select uvedes from uve where uvecod = :0"), embalagem));
    // Relies on ValidaRestr having parsed this same trimmed text; StrToFloat raises an exception
    // on text that is not a number.
    q->FieldByName(QStringLiteral("restrvendaqtde"))
        .SetAsFloat(StrToFloat(EditQtde->Text().trimmed()));
    q->FieldByName(QStringLiteral("restrvendadias"))
        .SetAsInteger(EditDias->Text().trimmed().toInt());
}

// Called once the lookup has filled the codes and after a double click in the grid. It does
// nothing when the pair is not in the list yet, which leaves the entry ready for a new line.
void TFormRestrVenda::CopiaRestr()
{
    if (EditProcod->Text().trimmed().isEmpty() || EditUVECod->Text().trimmed().isEmpty())
        return;
    const Variant chave = VarArrayOf({Variant(EditProcod->Text().trimmed().toInt()),
                                      Variant(EditUVECod->Text().trimmed().toInt())});
    // Locate also moves the dataset to the row it finds, so the field reads and the Delete below
    // act on that row.
    if (!QRestrVenda->Locate(QStringLiteral("restrvendaprocod;restrvendauvecod"), chave))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        TQuery *q = QRestrVenda;
        // Brings the row back for changing. The list has no unit or multiplier field, so EditUn
        // and EditMult are left as they are. The key stays in the edits, so confirming with Enter
        // finds the same row again in GravaRestr.
        EditProcod->SetText(q->FieldByName(QStringLiteral("restrvendaprocod")).AsString());
        EditProDes->SetText(q->FieldByName(QStringLiteral("prodes")).AsString());
        EditUVECod->SetText(q->FieldByName(QStringLiteral("restrvendauvecod")).AsString());
        EditUVEDes->SetText(q->FieldByName(QStringLiteral("prouvedes")).AsString());
        EditQtde->SetText(FloatToStr(q->FieldByName(QStringLiteral("restrvendaqtde")).AsFloat()));
        EditDias->SetText(q->FieldByName(QStringLiteral("restrvendadias")).AsString());
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return;
    }
    // Takes the row out of the cached list. It leaves the table when the save rewrites the
    // company's rows without it.
    if (resposta == QLatin1String("mrExcluir"))
        QRestrVenda->Delete();
    // Reached after a deletion and after any answer other than mrAlterar; in the latter case the
    // list is unchanged and only the entry is dropped.
    LimpaEntrada();
}

void TFormRestrVenda::DBGrid1DblClick(QObject *)
{
    // An empty list has no current row to copy, and outside editing a double click must not open
    // the question.
    if (!editando_ || QRestrVenda->IsEmpty())
        return;
    // The grid holds the focus, so the code edit is not left (and looked up) afterwards.
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
    // Only the two codes are set; CopiaRestr finds the row by them, asks the question and fills in
    // the rest.
    EditProcod->SetText(QRestrVenda->FieldByName(QStringLiteral("restrvendaprocod")).AsString());
    EditUVECod->SetText(QRestrVenda->FieldByName(QStringLiteral("restrvendauvecod")).AsString());
    CopiaRestr();
}

void TFormRestrVenda::tbGravarClick(QObject *)
{
    // Any answer but mrYes returns with the screen still in editing and the pending list intact.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja aplicar as alterações?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The loop below moves the dataset's current row, which the grid follows, so the user is kept
    // off it meanwhile.
    DBGrid1->SetEnabled(false);
    MostraAguarde(2); // "Processando Dados"
    try {
        // The delete and all inserts share this transaction. An exception in any of them skips
        // Commit, so the deletion alone is never committed.
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // Replacing everything avoids tracking what happened to each row. With five rows loaded,
        // one removed and two added, this deletes the five and the loop inserts six.
        ExecutaSQL(QStringLiteral("delete from restrvenda where restrvendaempparcod = :0 "),
                   Variant(Sessao.CodigoEmpresa));
        TQuery *q = QRestrVenda;
        // Starts at the first row wherever the user left the cursor; otherwise the rows above it
        // would be deleted and not inserted again.
        for (q->First(); !q->Eof(); q->Next())
            ExecutaSQL(QStringLiteral("INSERT INTO public.restrvenda(restrvendaempparcod, "
                                      "restrvendacliparcod, restrvendaprocod, restrvendauvecod, "
                                      "restrvendaqtde, restrvendadias)VALUES(:0, :1, :2, :3, :4, "
                                      ":5)"),
                       VarArrayOf({Variant(Sessao.CodigoEmpresa),
                                   q->FieldByName(QStringLiteral("restrvendacliparcod")).Value(),
                                   q->FieldByName(QStringLiteral("restrvendaprocod")).Value(),
                                   q->FieldByName(QStringLiteral("restrvendauvecod")).Value(),
                                   q->FieldByName(QStringLiteral("restrvendaqtde")).Value(),
                                   q->FieldByName(QStringLiteral("restrvendadias")).Value()}));
        transacao.Commit();
    } catch (const Exception &e) {
        // The waiting window is closed before the message is shown. The mode is not changed, so
        // the list stays in memory for another try.
        FechaAguarde();
        DBGrid1->SetEnabled(true);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    FechaAguarde();
    // Runs only after the transaction was committed: the cached changes are already in the table,
    // so they stop being pending here.
    QRestrVenda->CommitUpdates();
    DefineModo(false);
}
