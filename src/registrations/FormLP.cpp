/*
 * Maintains price books: description, state, freight percentage, company and an optional base book
 * from which prices are derived. The constructor builds the cached query and its update
 * statements, hands the standard behaviour to a TControladorCadastro, creates the controls and
 * then wires lookups and data events. A save runs from tbGravarClick, which checks the typed
 * codes, through Posta to QueryLPBeforePost, which draws the number and refuses circular links,
 * and then to QueryLPAfterPost, which sends the row to the database and copies the base book's
 * prices. Scrolling and cancelling reread the three descriptions from the saved row.
 */
#include "registrations/FormLP.h"
#include "registrations/MontagemTela.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code using it must test it first.
QPointer<TFormLP> FormLP;

namespace {

constexpr int AjudaLivroPreco = 66;

} // namespace

// The order of the steps matters: the query and data source come first because the controller and
// the controls bind to them, MontaTela creates the fields the lookups attach to, and the data
// events come last because their handlers use those controls.
TFormLP::TFormLP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormLP"));
    SetCaption(QStringLiteral("Manutenção do Livro de Preço"));
    SetKeyPreview(true);
    resize(620, 380);

    QueryLP = new TQuery(&dbvux(), this);
    QueryLP->setObjectName(QStringLiteral("QueryLP"));
    // Fetches a single book by its code, so the dataset holds at most the row being worked on, not
    // the whole table.
    QueryLP->SQL().SetText(QStringLiteral("select *\nfrom lp\nwhere lpcod = :0"));
    QueryLP->AddField(QStringLiteral("lpcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QueryLP->AddField(QStringLiteral("lpdes"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Livro"))
        .SetRequired(true);
    QueryLP->AddField(QStringLiteral("lpuf"), ftFixedChar, 2)
        .SetDisplayLabel(QStringLiteral("UF"))
        .SetRequired(true);
    QueryLP->AddField(QStringLiteral("lppercfrete"), ftFloat)
        .SetDisplayLabel(QStringLiteral("%Frete"))
        .SetRequired(true);
    QueryLP->AddField(QStringLiteral("lpempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QueryLP->AddField(QStringLiteral("lplpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Livro Base"));
    QueryLP->AddField(QStringLiteral("lplpperc"), ftFloat)
        .SetDisplayLabel(QStringLiteral("%Majoração"));
    QueryLP->AddField(QStringLiteral("lpaplicmgideallpbase"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Marg.Ideal"));
    QueryLP->AddField(QStringLiteral("lpaplicdesclpbase"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("%Desconto"));
    QueryLP->AddField(QStringLiteral("lpaplicaumlpbase"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("%Aumento"));
    // With cached updates a post changes only the local copy; nothing reaches the database until
    // QueryLPAfterPost applies the pending changes. This is also why a row can be in edit and
    // still count as inserted, a case QueryLPBeforePost has to handle.
    QueryLP->SetCachedUpdates(true);

    // The insert and modify statements are rebuilt from the changed fields before each post.
    USLP = new TUpdateSQL(this);
    USLP->setObjectName(QStringLiteral("USLP"));
    USLP->InsertSQL().SetText(QStringLiteral(
        "insert into lp (lpcod, lpdes, lpuf, lppercfrete, lpempparcod, lplpcod, lplpperc, "
        "lpaplicmgideallpbase, lpaplicdesclpbase, lpaplicaumlpbase) values (:lpcod, :lpdes, "
        ":lpuf, :lppercfrete, :lpempparcod, :lplpcod, :lplpperc, :lpaplicmgideallpbase, "
        ":lpaplicdesclpbase, :lpaplicaumlpbase)"));
    // The OLD_ prefix takes the key as it was read, so the row is found by its stored code. lpcod
    // itself is not among the columns being set.
    USLP->ModifySQL().SetText(QStringLiteral(
        "update lp set lpdes = :lpdes, lpuf = :lpuf, lppercfrete = :lppercfrete, lpempparcod = "
        ":lpempparcod, lplpcod = :lplpcod, lplpperc = :lplpperc, lpaplicmgideallpbase = "
        ":lpaplicmgideallpbase, lpaplicdesclpbase = :lpaplicdesclpbase, lpaplicaumlpbase = "
        ":lpaplicaumlpbase where lpcod = :OLD_lpcod"));
    USLP->DeleteSQL().SetText(QStringLiteral("delete from lp where lpcod = :OLD_lpcod"));
    QueryLP->SetUpdateObject(USLP);

    DsLP = CriaFonteCadastro(this, QStringLiteral("DsLP"), QueryLP);

    TConfiguracaoCadastro c;
    c.Fonte = DsLP;
    c.Titulo = QStringLiteral("LIVRO DE PREÇO [V25.08.11.1]");
    c.Botoes = bcEdicao | bcSair;
    c.ContextoAjuda = AjudaLivroPreco;
    c.LigaCodigo = false; // the code and the three descriptions, below
    c.CampoChave = QStringLiteral("lpcod");
    c.CampoDescricao = QStringLiteral("lpdes");
    c.ObjetoExclusao = QStringLiteral("Livro de Preço");
    // Each entry pairs a statement that looks for a row using the book with the message for that
    // case. One row is enough to prove the use, hence limit 1. A new table that refers to lp needs
    // its own entry here.
    c.VerificacoesExclusao = {
        {QStringLiteral("select loclpcod from loc where loclpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Livro de Preços está sendo utilizado em "
                        "Localidades!")},
        {QStringLiteral("select cliparcod from cli where clilpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!")},
        // A client's book in a company counts as the client's own.
        {QStringLiteral("select clilpcliparcod from clilp where clilplpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Livro de Preços está sendo utilizado em Clientes!")}};
    c.SQLBusca = QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by lpdes");
    c.CampoFocoBusca = QStringLiteral("lpdes");
    new TControladorCadastro(this, c);

    MontaTela();

    // One event serves the three lookups: MontaSQLLookup tells them apart by the sender, so a
    // field added here also needs its branch there.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    // The state code is made of letters, such as SP, so the numeric filter is turned off for this
    // field. The other two lookups have numeric codes and keep the default.
    TCriadorLookup::Create(DBEdit6, {editUFDes}, bbUF, sql)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditEmpCod, {EditEmpDes}, bbEmp, sql);
    TCriadorLookup::Create(DBEdit3, {EditLPLPDes}, bbLPLPCod, sql);

    // Assigned after the controller is built, so saving goes through this form's code checks
    // before it reaches the controller's Posta.
    tbGravar->OnClick = {this, &TFormLP::tbGravarClick};

    // These small lambdas only pass the event on to the method of the same name, where the logic
    // is.
    DsLP->OnStateChange = {this, [this](QObject *s) { DsLPStateChange(s); }};
    QueryLP->OnNewRecord = {this, [this](TDataSet &d) { QueryLPNewRecord(d); }};
    QueryLP->BeforePost = {this, [this](TDataSet &d) { QueryLPBeforePost(d); }};
    QueryLP->AfterPost = {this, [this](TDataSet &d) { QueryLPAfterPost(d); }};
    QueryLP->AfterScroll = {this, [this](TDataSet &d) { QueryLPAfterScroll(d); }};
    QueryLP->AfterDelete = {this, [this](TDataSet &d) { QueryLPAfterDelete(d); }};
    QueryLP->AfterCancel = {this, [this](TDataSet &d) { QueryLPAfterCancel(d); }};
}

TFormLP::~TFormLP() = default;

void TFormLP::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);

    auto *grade = new QGridLayout;
    coluna->addLayout(grade);

    auto rotulo = [](QWidget *pai, const char *nome, const QString &caption) {
        auto *l = new TLabel(caption, pai);
        l->SetName(QString::fromLatin1(nome));
        return l;
    };
    // Creates a field bound to DsLP. A maximo of 0 sets no length limit, and a largura of 0 leaves
    // the width free to follow the grid, as the description does.
    auto dbedit = [this](QWidget *pai, const char *nome, const char *campo, int maximo,
                         int largura) {
        auto *e = new TDBEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(DsLP);
        e->SetDataField(QString::fromLatin1(campo));
        e->SetMaxLength(maximo);
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    auto botao = [](QWidget *pai, const char *nome) {
        auto *b = new TSpeedButton(pai);
        b->SetName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        b->SetHint(QStringLiteral("Listagem de Municípios"));
        // Starts disabled; AtualizaToolbar enables it while the row is being inserted or edited.
        b->SetEnabled(false);
        return b;
    };

    QWidget *cliente = Cliente();
    Label1 = rotulo(cliente, "Label1", QStringLiteral("Descrição"));
    DBEdit1 = dbedit(cliente, "DBEdit1", "lpdes", 80, 0);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(DBEdit1, 0, 1);

    Label2 = rotulo(cliente, "Label2", QStringLiteral("% Frete"));
    DBEdit2 = dbedit(cliente, "DBEdit2", "lppercfrete", 0, 90);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(DBEdit2, 1, 1, Qt::AlignLeft);

    Label3 = rotulo(cliente, "Label3", QStringLiteral("UF"));
    DBEdit6 = dbedit(cliente, "DBEdit6", "lpuf", 2, 40);
    // Typed letters become capitals, so sp is looked up and saved as SP, the form in which ufsigla
    // is compared.
    DBEdit6->SetCharCase(ecUpperCase);
    bbUF = botao(cliente, "bbUF");
    editUFDes = NovaDescricao(cliente, "editUFDes");
    grade->addWidget(Label3, 2, 0);
    grade->addLayout(LinhaControles({DBEdit6, bbUF, editUFDes}), 2, 1);

    Label4 = rotulo(cliente, "Label4", QStringLiteral("Empresa"));
    DBEditEmpCod = dbedit(cliente, "DBEditEmpCod", "lpempparcod", 9, 90);
    bbEmp = botao(cliente, "bbEmp");
    EditEmpDes = NovaDescricao(cliente, "EditEmpDes");
    grade->addWidget(Label4, 3, 0);
    grade->addLayout(LinhaControles({DBEditEmpCod, bbEmp, EditEmpDes}), 3, 1);
    grade->setColumnStretch(1, 1);

    GroupBoxLivroBase = new TGroupBox(cliente);
    GroupBoxLivroBase->SetName(QStringLiteral("GroupBoxLivroBase"));
    GroupBoxLivroBase->SetCaption(QStringLiteral("Livro Base"));
    auto *gradeBase = new QGridLayout(GroupBoxLivroBase);
    Label5 = rotulo(GroupBoxLivroBase, "Label5", QStringLiteral("Livro"));
    DBEdit3 = dbedit(GroupBoxLivroBase, "DBEdit3", "lplpcod", 9, 90);
    bbLPLPCod = botao(GroupBoxLivroBase, "bbLPLPCod");
    EditLPLPDes = NovaDescricao(GroupBoxLivroBase, "EditLPLPDes");
    gradeBase->addWidget(Label5, 0, 0);
    gradeBase->addLayout(LinhaControles({DBEdit3, bbLPLPCod, EditLPLPDes}), 0, 1);
    Label6 = rotulo(GroupBoxLivroBase, "Label6", QStringLiteral("%Majoração"));
    DBEdit4 = dbedit(GroupBoxLivroBase, "DBEdit4", "lplpperc", 0, 90);
    gradeBase->addWidget(Label6, 1, 0);
    gradeBase->addWidget(DBEdit4, 1, 1, Qt::AlignLeft);
    Label7 = rotulo(GroupBoxLivroBase, "Label7", QStringLiteral("Aplicar a partir do livro base:"));
    gradeBase->addWidget(Label7, 2, 0, 1, 2);
    // The box stores a letter in a one-character field: S when checked, N when not. A row where
    // the field is null holds neither value.
    auto marca = [this](const char *nome, const char *campo, const QString &caption) {
        auto *c = new TDBCheckBox(GroupBoxLivroBase);
        c->SetName(QString::fromLatin1(nome));
        c->SetCaption(caption);
        c->SetDataSource(DsLP);
        c->SetDataField(QString::fromLatin1(campo));
        c->SetValueChecked(QStringLiteral("S"));
        c->SetValueUnchecked(QStringLiteral("N"));
        return c;
    };
    DBCheckBoxMgIdeal =
        marca("DBCheckBoxMgIdeal", "lpaplicmgideallpbase", QStringLiteral("Marg.Ideal"));
    DBCheckBoxDesconto =
        marca("DBCheckBoxDesconto", "lpaplicdesclpbase", QStringLiteral("%Desconto"));
    DBCheckBoxAumento = marca("DBCheckBoxAumento", "lpaplicaumlpbase", QStringLiteral("%Aumento"));
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(DBCheckBoxMgIdeal);
    marcas->addWidget(DBCheckBoxDesconto);
    marcas->addWidget(DBCheckBoxAumento);
    marcas->addStretch(1);
    gradeBase->addLayout(marcas, 3, 0, 1, 2);
    gradeBase->setColumnStretch(1, 1);
    coluna->addWidget(GroupBoxLivroBase);

    LabelNota = rotulo(cliente, "LabelNota",
                       QStringLiteral("%MAJORAÇÃO: aplica o % de majoração em relação ao livro "
                                      "base para os campos preço futuro e preço atual."));
    LabelNota->setWordWrap(true);
    coluna->addWidget(LabelNota);
    coluna->addStretch(1);

    TCompCtrl::Cria(DBEdit1);
    // The percentages take digits, one decimal separator and the minus sign.
    for (TDBEdit *percentual : {DBEdit2, DBEdit4}) {
        TCompCtrl::Cria(percentual);
        // The pointer is captured by value because the loop variable is gone by the time a key is
        // pressed. The current text is passed along so the filter can judge the key against what
        // is already typed, such as a second decimal separator.
        percentual->OnKeyPress = [percentual](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, percentual->Text(), true, false);
        };
    }
}

// Kind 1 returns the description of a code and kind 2 the listing by description. Another kind or
// an unknown sender leaves sql as it came. The sender is compared by address, so the fields must
// already exist when the event runs.
void TFormLP::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEdit6) {
        sql = codigo ? QStringLiteral("Select ufdes from uf where ufsigla = :0")
                     : QStringLiteral("Select ufsigla as \"UF\",ufdes as \"Descrição\" from uf "
                                      "where ufdes like :0 order by ufdes");
    } else if (sender == DBEditEmpCod) {
        sql = codigo ? QStringLiteral("select pardes from par join emp on parcod=empparcod where "
                                      "parcod = :0")
                     : QStringLiteral("select parcod as Código,pardes as Empresa from par join "
                                      "emp on parcod=empparcod where pardes like :0 order by "
                                      "pardes");
    } else if (sender == DBEdit3) {
        // The book's own code is a number read from the row, never typed text.
        const TField *proprio =
            QueryLP->Active() ? QueryLP->FindField(QStringLiteral("lpcod")) : nullptr;
        // For book 7 the base book statements end in lpcod <> 7, so a book is not offered as its
        // own base. With the query closed or the code null the number is 0, the same value a new
        // row carries until its save, and no numbered book is filtered out.
        const QString livro =
            QString::number(proprio && !proprio->IsNull() ? proprio->AsInteger() : 0);
        sql = codigo ? QStringLiteral("select lpdes from lp where lpcod = :0       and lpcod <> ") +
                           livro
                     : QStringLiteral("select lpcod as Codigo, lpdes as Descricao from lp where "
                                      "lpdes like :0       and lpcod <> ") +
                           livro + QStringLiteral(" order by lpdes");
    }
}

// Follows the chain of base books from base upwards and returns true if it comes back to livro.
// caminho must arrive empty: the first step writes livro and base, the later ones add one book
// each. Example: saving book 5 with base 3, where 3 is based on 5, gives the path 5, 3, 5 and
// returns true. On false the path walked so far stays in caminho and has no use.
bool TFormLP::VerificaLoopLivros(int livro, int base, QString &caminho)
{
    // A loop further along the chain that does not pass through this book ends the walk: the
    // link itself closes nothing.
    QSet<int> visitados;
    while (base != 0) {
        if (caminho.isEmpty())
            caminho = QString::number(livro) + QStringLiteral(" ? ") + QString::number(base);
        else
            caminho += QStringLiteral(" ? ") + QString::number(base);
        // Catches a book given as its own base, on the first pass. Later passes cannot stop here,
        // since a next book equal to livro has already returned below.
        if (base == livro)
            return true;
        // Without this set the walk would not end on an older loop. With book 5 based on 3, 3 on 4
        // and 4 on 3, the second visit to 3 stops it and the answer is false.
        if (visitados.contains(base))
            return false;
        visitados.insert(base);
        const Variant proximo = RetornaValorSQL(
            QStringLiteral("select coalesce(lplpcod,0) from lp where lpcod = :0"), Variant(base));
        // A base code with no row in lp ends the chain just like a book without a base: both give
        // 0.
        const int seguinte = VarIsNullOrEmpty(proximo) ? 0 : proximo.AsInteger();
        if (seguinte == livro) {
            caminho += QStringLiteral(" ? ") + QString::number(livro);
            return true;
        }
        base = seguinte;
    }
    return false;
}

// The controller handles its own buttons; the three list buttons belong to this form and are set
// here from the query's state. Called on every state change, and again after a delete or a cancel.
void TFormLP::AtualizaToolbar()
{
    Cadastro()->AtualizaToolbar();
    const bool editando = QueryLP->State() == dsInsert || QueryLP->State() == dsEdit;
    for (TSpeedButton *b : {bbUF, bbEmp, bbLPLPCod})
        b->SetEnabled(editando);
}

// Errors are shown here and do not leave the method. EAbort is the silent exception: it ends the
// save without a message, so its handler comes before the general one.
void TFormLP::tbGravarClick(QObject *)
{
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    try {
        // A book never points at a state, company or base book that does not exist.
        if (QueryLP->State() == dsEdit || QueryLP->State() == dsInsert) {
            // The book's own code as its base is left to the loop check, which names it.
            const QString proprio = QueryLP->FieldByName(QStringLiteral("lpcod")).AsString();
            for (TDBEdit *codigo : {DBEdit6, DBEditEmpCod, DBEdit3}) {
                const QString texto = codigo->Text().trimmed();
                // 0 means no link and needs no check. The second case matters because the base
                // book lookup excludes the book itself: for book 12 with base 12 the check would
                // find nothing and report a missing code, while the loop check shows the path from
                // 12 to 12.
                if (texto != QStringLiteral("0") && !(codigo == DBEdit3 && texto == proprio))
                    ValidaCodigoExistente(codigo, sql);
            }
        }
        // Closes the wait window however the save ends.
        TAguardeEscopo aguarde;
        // Runs the post and, through its events, the number draw, the loop check and the price
        // copy. The wait window belongs to the try block, so it is gone before a handler shows its
        // message.
        Cadastro()->Posta();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormLP::DsLPStateChange(QObject *)
{
    AtualizaToolbar();
}

void TFormLP::QueryLPNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("lpdes")));
    // The 0 is a temporary code: QueryLPBeforePost replaces any value not above zero with a number
    // from the sequence. Numbers are therefore not spent on rows that are given up before saving.
    dataSet.FieldByName(QStringLiteral("lpcod")).SetAsInteger(0);
    // The freight percentage is a required field, so starting it at 0 lets a book without freight
    // be saved with nothing typed there.
    dataSet.FieldByName(QStringLiteral("lppercfrete")).SetAsFloat(0);
    // These boxes are not bound to the dataset and would go on showing the texts of the previous
    // book.
    for (TEdit *e : {editUFDes, EditEmpDes, EditLPLPDes})
        e->SetText(QString());
}

// An exception raised here stops the post, so the row stays in edit and tbGravarClick shows the
// message. The number is settled before the loop check because the check needs the book's final
// code to compare with.
void TFormLP::QueryLPBeforePost(TDataSet &dataSet)
{
    MontaSQLGravacao(DsLP, QStringLiteral("lp"), Variant(QStringLiteral("lpcod")));
    TField &codigo = dataSet.FieldByName(QStringLiteral("lpcod"));
    // A new row whose save was refused keeps the number it drew.
    const bool inserindo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // Draws a number only when the row has none: 0 from QueryLPNewRecord leads to nextval, while a
    // retry that already holds 41 keeps 41.
    if (inserindo && (codigo.IsNull() || codigo.AsInteger() <= 0))
        codigo.SetAsInteger(
            RetornaValorSQL(QStringLiteral("select nextval ('lp_lpcod_seq')")).AsInteger());
    if (inserindo)
        CodigoRegistroAtual = codigo.AsInteger();
    const TField &base = dataSet.FieldByName(QStringLiteral("lplpcod"));
    // A null or zero base means the book stands alone, so there is no chain to follow.
    if (!base.IsNull() && base.AsInteger() > 0) {
        QString caminho;
        if (VerificaLoopLivros(codigo.AsInteger(), base.AsInteger(), caminho))
            throw Exception(QStringLiteral("O vínculo geraria um loop entre livros: ") + caminho);
    }
}

// The order is fixed: f_copiar_livro works on the server by the book's code, so the row must have
// been applied first. If applying fails, the exception leaves the method and no copy is tried.
void TFormLP::QueryLPAfterPost(TDataSet &dataSet)
{
    AplicaAtualizacoesPendentes(*DsLP, true);
    // The book is saved; the copy of the base book's prices comes after, and a failure of it
    // is reported with the book kept: the server's reason, never the statement.
    const TField &base = dataSet.FieldByName(QStringLiteral("lplpcod"));
    if (base.IsNull() || base.AsInteger() <= 0)
        return;
    try {
        AbreConsultaSQL(QStringLiteral("select * from f_copiar_livro(:0)"),
                        dataSet.FieldByName(QStringLiteral("lpcod")).Value());
    } catch (const EAbort &) {
        // Passed on so that a silent abort stays silent; tbGravarClick swallows it. Caught by the
        // handler below, it would appear as a failed copy.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("O Livro de Preços foi gravado, mas os preços do livro "
                                      "base não foram copiados:\r\n") +
                           TextoExcecao(e),
                       MENS_ADVERTENCIA);
    }
}

// Rereads the code panel and the descriptions for the current row. It queries the saved book by
// its code, so codes typed but not yet saved do not show here; those are answered by the lookups.
void TFormLP::QueryLPAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
    // Each description comes from its own subselect, so a book without a company or base book
    // still returns a row, with null in that column, where a plain join would return none. The
    // columns fill the controls by position: state, company, base book.
    PreencheControlesSQL(
        QStringLiteral("select (select ufdes from uf where  ufsigla = lpuf ), (select pardes from "
                       "par where parcod = lpempparcod ), (select lplp.lpdes from lp as lplp "
                       "where lplp.lpcod = l.lplpcod ) from lp as l where l.lpcod = :0"),
        dataSet.IsEmpty() ? Variant() : dataSet.FieldByName(QStringLiteral("lpcod")).Value(),
        {editUFDes, EditEmpDes, EditLPLPDes});
}

void TFormLP::QueryLPAfterDelete(TDataSet &dataSet)
{
    // The toolbar refresh is handed over as a callback, so the shared routine can update this
    // form's list buttons as well as the standard ones.
    AplicaExclusaoCadastro(*DsLP, dataSet, [this] { AtualizaToolbar(); });
}

// The controller finishes the cancel first, then the descriptions are reread: QueryLPNewRecord or
// a lookup may have changed them, and since they are not bound to the dataset, cancelling the row
// does not restore them.
void TFormLP::QueryLPAfterCancel(TDataSet &dataSet)
{
    Cadastro()->AposCancelar(dataSet);
    QueryLPAfterScroll(dataSet);
    AtualizaToolbar();
}
