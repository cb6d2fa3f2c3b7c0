/*
 * Form for maintaining the layouts of label sheets stored in confgetiq, with a button that
 * previews a test sheet. The constructor builds the query with its fields and statements, the
 * controls bound to it and the event handlers. Edits are cached: a post first stamps the user and
 * time and draws the key of a new row, then writes the cache to the database and loads a new row
 * again by that key. The pending key lives in chaveNova_, where 0 means there is none. The test
 * takes the geometry from the current row and fills one sheet through TFolhaEtiquetas.
 */
#include "printing/labels/FrmConfGEtiq.h"

#include "core/controls/CompCtrl.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/Printers.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "printing/labels/FolhaEtiquetas.h"

#include <QColor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPageSize>
#include <QPrinterInfo>

QPointer<TFrmConfGEtiq> FrmConfGEtiq;

namespace {

constexpr int ContextoAjudaConfGEtiq = 54;

// One entry drives the dataset field, the caption and the edit of a column; decimal selects a
// float field shown with two decimals, otherwise an integer.
struct TCampoConfGEtiq
{
    const char *nome;
    const char *rotulo;
    bool decimal;
};

// The sheet's and the label's measures and counts, in the table's order.
const TCampoConfGEtiq CamposConfGEtiq[] = {
    {"confgetiqms", "Margem Superior", true},
    {"confgetiqme", "Margem Esquerda", true},
    {"confgetiqew", "Largura da Etiqueta", true},
    {"confgetiqeh", "Altura da Etiqueta", true},
    {"confgetiqems", "Margem Superior da Etiqueta", true},
    {"confgetiqeme", "Margem Esquerda da Etiqueta", true},
    {"confgetiqeql", "Número de linhas na Etiqueta", false},
    {"confgetiqecar", "Qtde de Caracteres", false},
    {"confgetiqle", "Qtde de Linhas de Etiqueta", false},
    {"confgetiqce", "Qtde. de Colunas de Etiqueta", false},
};

// Split at ", " by the constructor to build the insert and update, so the separator must stay
// exactly a comma and one space, also where two literals join.
const char *const ColunasConfGEtiq =
    "confgetiqid, confgetiqdes, confgetiqimpr, confgetiqpag, confgetiqfonte, confgetiqms, "
    "confgetiqme, confgetiqew, confgetiqeh, confgetiqems, confgetiqeme, confgetiqeql, "
    "confgetiqecar, confgetiqle, confgetiqce, confgetiqusrid, confgetiqdt";

QStringList ImpressorasConfGEtiq()
{
    QStringList nomes;
    for (const TSystemPrinter &impressora : SystemPrinters())
        nomes << impressora.Name;
    return nomes;
}

// The papers of the current (default) printer; the standard sizes when none is installed.
QStringList PapeisConfGEtiq()
{
    QStringList nomes;
    for (const QPageSize &papel : QPrinterInfo::defaultPrinter().supportedPageSizes())
        nomes << papel.key();
    // Reached when the default printer reports no papers. Custom is skipped because it stands for
    // no particular size.
    if (nomes.isEmpty())
        for (int id = 0; id < int(QPageSize::LastPageSize); ++id)
            if (id != int(QPageSize::Custom))
                nomes << QPageSize(QPageSize::PageSizeId(id)).key();
    // The first occurrence of a key is the one kept, so the order of the papers does not change.
    nomes.removeDuplicates();
    return nomes;
}

// The fonts a printout can use: the report names every device resolves alike, then the
// installed families.
QStringList FontesConfGEtiq()
{
    QStringList nomes{QStringLiteral("Arial"), QStringLiteral("Courier New"),
                      QStringLiteral("Times New Roman"), QStringLiteral("Verdana")};
    nomes << QFontDatabase::families();
    // An installed family that repeats one of the four leading names is dropped, and those names
    // stay at the top.
    nomes.removeDuplicates();
    return nomes;
}

} // namespace

TFrmConfGEtiq::TFrmConfGEtiq(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmConfGEtiq"));
    SetCaption(QStringLiteral("Cadastro Geral de Layouts de Etiquetas"));
    SetKeyPreview(true);
    resize(760, 430);

    QConfGEtiq = new TQuery(&dbvux(), this);
    QConfGEtiq->setObjectName(QStringLiteral("QConfGEtiq"));
    // The parameter is the key of the one layout shown; QConfGEtiqAfterPost sets it to reload a
    // new row.
    QConfGEtiq->SQL().SetText(QStringLiteral("Select * from confgetiq where confgetiqid=:0"));
    QConfGEtiq->AddField(QStringLiteral("confgetiqid"), ftInteger)
        .SetDisplayLabel(QStringLiteral("ID"));
    QConfGEtiq->AddField(QStringLiteral("confgetiqdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QConfGEtiq->AddField(QStringLiteral("confgetiqimpr"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Impressora"))
        .SetRequired(true);
    QConfGEtiq->AddField(QStringLiteral("confgetiqpag"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Página"))
        .SetRequired(true);
    QConfGEtiq->AddField(QStringLiteral("confgetiqfonte"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Fonte"))
        .SetRequired(true);
    // Creates the measure and count fields from the table, so a column added there gets its field
    // and its edit, but must also be added to ColunasConfGEtiq to be saved.
    for (const TCampoConfGEtiq &campo : CamposConfGEtiq)
        QConfGEtiq->AddField(QString::fromLatin1(campo.nome), campo.decimal ? ftFloat : ftInteger)
            .SetDisplayLabel(QString::fromUtf8(campo.rotulo))
            .SetDisplayFormat(campo.decimal ? QStringLiteral("#,##0.00") : QStringLiteral("#0"));
    QConfGEtiq->AddField(QStringLiteral("confgetiqusrid"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Usuário"));
    QConfGEtiq->AddField(QStringLiteral("confgetiqdt"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data de Definição"));
    // With cached updates a post changes only the local row; the handlers after post and after
    // delete send the change to the database.
    QConfGEtiq->SetCachedUpdates(true);

    // The statements are rebuilt from the changed fields before each post.
    USConfGEtiq = new TUpdateSQL(this);
    USConfGEtiq->setObjectName(QStringLiteral("USConfGEtiq"));
    QStringList nomes = QString::fromLatin1(ColunasConfGEtiq).split(QStringLiteral(", "));
    QStringList valores, atribuicoes;
    for (const QString &nome : std::as_const(nomes)) {
        valores << u':' + nome;
        // The key is left out of the assignments, so the update never changes it.
        if (nome != u"confgetiqid")
            atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    USConfGEtiq->InsertSQL().SetText(
        QStringLiteral("insert into confgetiq (") + nomes.join(QStringLiteral(", ")) +
        QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + u')');
    // The row is found by the key's old value, giving "update confgetiq set confgetiqdes =
    // :confgetiqdes, ... where confgetiqid = :OLD_confgetiqid".
    USConfGEtiq->ModifySQL().SetText(QStringLiteral("update confgetiq set ") +
                                     atribuicoes.join(QStringLiteral(", ")) +
                                     QStringLiteral(" where confgetiqid = :OLD_confgetiqid"));
    USConfGEtiq->DeleteSQL().SetText(
        QStringLiteral("delete from confgetiq where confgetiqid = :OLD_confgetiqid"));
    QConfGEtiq->SetUpdateObject(USConfGEtiq);

    DSConfGEtiq = CriaFonteCadastro(this, QStringLiteral("DSConfGEtiq"), QConfGEtiq);

    TConfiguracaoCadastro c;
    c.Fonte = DSConfGEtiq;
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = ContextoAjudaConfGEtiq;
    c.LigaCodigo = false;
    c.Gravacao = gvMostraMensagem;
    c.CampoChave = QStringLiteral("confgetiqid");
    c.CampoDescricao = QStringLiteral("confgetiqdes");
    c.ObjetoExclusao = QStringLiteral("o Layout de Etiqueta");
    // Finds layouts by description and returns key and description, the same two columns named
    // above as CampoChave and CampoDescricao.
    c.SQLBusca = QStringLiteral("select confgetiqid,confgetiqdes from confgetiq where "
                                "confgetiqdes like :0  order by confgetiqdes");
    c.CampoFocoBusca = QStringLiteral("confgetiqdes");
    new TControladorCadastro(this, c);

    ToolButton3 = ToolBar1->AddButton(QStringLiteral("ToolButton3"), QStringLiteral("&Testar"));
    ToolButton3->OnClick = {this, &TFrmConfGEtiq::ToolButton3Click};

    // Two columns of caption and control.
    auto *grade = new QGridLayout(Cliente());
    int linha = 0;
    int coluna = 0;
    // Fills a grid of four columns: caption and control in 0 and 1, then in 2 and 3. linha and
    // coluna hold the next free place and are shared by all calls, so the order of the calls is
    // the order on screen.
    const auto poe = [&](const QString &rotulo, QWidget *controle, bool inteira = false) {
        // A full-width control cannot share a row, so if the left half is already taken it starts
        // on the next one.
        if (inteira && coluna != 0) {
            ++linha;
            coluna = 0;
        }
        auto *label = new TLabel(rotulo, Cliente());
        grade->addWidget(label, linha, coluna);
        // A full-width control spans grid columns 1 to 3, a half-width one a single column.
        grade->addWidget(controle, linha, coluna + 1, 1, inteira ? 3 : 1);
        if (inteira || coluna == 2) {
            ++linha;
            coluna = 0;
        } else {
            coluna = 2;
        }
    };
    const auto edit = [this](const QString &nome, const QString &campo) {
        auto *e = new TDBEdit(Cliente());
        e->SetName(nome);
        e->SetDataSource(DSConfGEtiq);
        e->SetDataField(campo);
        return e;
    };
    const auto combo = [this](const QString &nome, const QString &campo, const QStringList &itens) {
        auto *c = new TDBComboBox(Cliente());
        c->SetName(nome);
        // The list style offers only the listed entries, so printer, paper and font are picked and
        // not typed.
        c->SetStyle(csDropDownList);
        c->Items().Assign(itens);
        c->SetDataSource(DSConfGEtiq);
        c->SetDataField(campo);
        return c;
    };

    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("confgetiqid"));
    DBEdit1->setMaximumWidth(90);
    // Read-only because the key is not the user's to choose: it is 0 on a new row until
    // QConfGEtiqBeforePost draws it.
    DBEdit1->SetReadOnly(true);
    poe(QStringLiteral("ID"), DBEdit1, true);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("confgetiqdes"));
    DBEdit2->SetMaxLength(254);
    poe(QStringLiteral("Descrição"), DBEdit2, true);
    DBComboBox1 = combo(QStringLiteral("DBComboBox1"), QStringLiteral("confgetiqimpr"),
                        ImpressorasConfGEtiq());
    poe(QStringLiteral("Impressora"), DBComboBox1, true);
    DBComboBox2 =
        combo(QStringLiteral("DBComboBox2"), QStringLiteral("confgetiqpag"), PapeisConfGEtiq());
    poe(QStringLiteral("Página"), DBComboBox2);
    DBComboBox3 =
        combo(QStringLiteral("DBComboBox3"), QStringLiteral("confgetiqfonte"), FontesConfGEtiq());
    poe(QStringLiteral("Fonte"), DBComboBox3);
    // Numbering goes on after DBEdit1 and DBEdit2, so the ten measures become DBEdit3 to DBEdit12,
    // in the order of CamposConfGEtiq; reordering the table renames the edits.
    int n = 3;
    for (const TCampoConfGEtiq &campo : CamposConfGEtiq) {
        TDBEdit *e = edit(QStringLiteral("DBEdit%1").arg(n++), QString::fromLatin1(campo.nome));
        e->setMaximumWidth(90);
        EditsNumericos << e;
        poe(QString::fromUtf8(campo.rotulo), e);
    }
    DBEditUsuario = edit(QStringLiteral("DBEditUsuario"), QStringLiteral("confgetiqusrid"));
    DBEditUsuario->setMaximumWidth(90);
    DBEditUsuario->SetReadOnly(true);
    poe(QStringLiteral("Usuário"), DBEditUsuario);
    DBEditData = edit(QStringLiteral("DBEditData"), QStringLiteral("confgetiqdt"));
    DBEditData->setMaximumWidth(150);
    DBEditData->SetReadOnly(true);
    poe(QStringLiteral("Data de Definição"), DBEditData);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    // The last pair of controls has already moved linha to the next free row. The row after that
    // takes the spare height, which keeps the controls together at the top.
    grade->setRowStretch(linha + 1, 1);

    // Has to run after all the edits exist, since it walks the children created so far. The combo
    // boxes are passed over by the cast.
    for (QWidget *controle : Cliente()->findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<TDBEdit *>(controle)) {
            e->OnEnter = [](QObject *s) { DestacaControle(s); };
            e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        }
    }

    // Connected once the fields and controls exist. A save passes through BeforePost and
    // AfterPost, a removal through BeforeDelete and AfterDelete.
    QConfGEtiq->OnNewRecord = {this, [this](TDataSet &d) { QConfGEtiqNewRecord(d); }};
    QConfGEtiq->BeforePost = {this, [this](TDataSet &d) { QConfGEtiqBeforePost(d); }};
    QConfGEtiq->AfterPost = {this, [this](TDataSet &d) { QConfGEtiqAfterPost(d); }};
    QConfGEtiq->BeforeDelete = {this, [this](TDataSet &d) { QConfGEtiqBeforeDelete(d); }};
    QConfGEtiq->AfterDelete = {this, [this](TDataSet &d) { QConfGEtiqAfterDelete(d); }};
    QConfGEtiq->AfterCancel = {this, [this](TDataSet &d) { QConfGEtiqAfterCancel(d); }};

    // The test sheet: centimetres, no set-up dialog, the preview.
    RvSysEtiq.AllowSetup = false;
    RvSysEtiq.DefaultDestination = TRvDestination::Preview;
    // The unit has to match the geometry, whose measures are in centimetres and go to the canvas
    // unconverted.
    RvSysEtiq.Units = TReportUnits::Centimetre;
    RvSysEtiq.Orientation = QPageLayout::Portrait;
    RvSysEtiq.Title = QStringLiteral("Teste de Etiquetas");
    // Runs from Execute in ToolButton3Click, so the sheet is drawn from the row current at that
    // moment.
    RvSysEtiq.OnPrint = [this](TReportCanvas &canvas) { RvSysEtiqPrint(canvas); };
}

TFrmConfGEtiq::~TFrmConfGEtiq() = default;

void TFrmConfGEtiq::QConfGEtiqNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("confgetiqdes")));
    // 0 marks a key not drawn yet; QConfGEtiqBeforePost looks for it.
    dataSet.FieldByName(QStringLiteral("confgetiqid")).SetAsInteger(0);
}

// Completes the row before it enters the cache: user and time, then the statement, then the key of
// a new row.
void TFrmConfGEtiq::QConfGEtiqBeforePost(TDataSet &dataSet)
{
    // A row whose first save failed is still a new row.
    const bool inserindo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // Set before the statement is prepared from the fields that hold values.
    dataSet.FieldByName(QStringLiteral("confgetiqusrid")).SetAsInteger(Sessao.CodigoUsuario);
    // The time comes from the server, so stations with different clocks stamp rows alike.
    dataSet.FieldByName(QStringLiteral("confgetiqdt")).SetAsDateTime(DataHoraServidor());
    MontaSQLGravacao(DSConfGEtiq, QStringLiteral("confgetiq"),
                     Variant(QStringLiteral("confgetiqid")));
    // The key of a new row is drawn here, so the row saved is the one shown again afterwards
    // (another station may save one of the same description meanwhile).
    if (inserindo && dataSet.FieldByName(QStringLiteral("confgetiqid")).AsInteger() == 0) {
        chaveNova_ = RetornaValorSQL(QStringLiteral("select nextval('seq_confgetiq')")).AsInteger();
        dataSet.FieldByName(QStringLiteral("confgetiqid")).SetAsInteger(chaveNova_);
    }
}

// Writes the cached row, then reopens the query on it if it was new. An edited row leaves
// chaveNova_ at 0 and stays as it is. If the write raises, the lines below do not run and the
// pending key is kept for the next attempt.
void TFrmConfGEtiq::QConfGEtiqAfterPost(TDataSet &)
{
    AplicaAtualizacoesPendentes(*DSConfGEtiq, false);
    if (chaveNova_ == 0)
        return;
    const int chave = chaveNova_;
    // Cleared before the query is reopened, so an error while reopening does not leave a key that
    // the next post would take for its own.
    chaveNova_ = 0;
    QConfGEtiq->Close();
    // Until now the parameter held the key of the row shown earlier; without the new value the
    // query would open on that one.
    QConfGEtiq->Params()[0].SetValue(Variant(chave));
    QConfGEtiq->Open();
}

// Abort raises a silent exception that stops the deletion before the row leaves the dataset, so
// AfterDelete does not run for a layout in use.
void TFrmConfGEtiq::QConfGEtiqBeforeDelete(TDataSet &dataSet)
{
    // Any company's configuration counts; the foreign key refuses what this check misses.
    if (ExisteRegistroSQL(
            QStringLiteral("select conflaycntuetiq from conf where conflaycntuetiq=:0 limit 1"),
            dataSet.FieldByName(QStringLiteral("confgetiqid")).Value())) {
        MostraMensagem(QStringLiteral("Este layout está sendo utilizado para imprimir etiquetas!"),
                       MENS_ADVERTENCIA);
        Abort();
    }
}

void TFrmConfGEtiq::QConfGEtiqAfterDelete(TDataSet &dataSet)
{
    // The deletion is only cached so far and is applied here; the toolbar refresh is handed over
    // as a callback.
    AplicaExclusaoCadastro(*DSConfGEtiq, dataSet, [this] { Cadastro()->AtualizaToolbar(); });
}

void TFrmConfGEtiq::QConfGEtiqAfterCancel(TDataSet &dataSet)
{
    // Forgets the key of an abandoned new row. Otherwise the next post, even of an edited row,
    // would reload the query with a key that was never saved. The number drawn is simply left
    // unused in the sequence.
    chaveNova_ = 0;
    Cadastro()->AposCancelar(dataSet);
    Cadastro()->AtualizaToolbar();
}

void TFrmConfGEtiq::ToolButton3Click(QObject *)
{
    // Without a current row there is neither a paper nor a geometry to test.
    if (!QConfGEtiq->Active() || QConfGEtiq->IsEmpty())
        return;
    // Set at each click, because the paper belongs to the layout shown and may differ from that of
    // the last test.
    RvSysEtiq.PaperName = QConfGEtiq->FieldByName(QStringLiteral("confgetiqpag")).AsString();
    RvSysEtiq.Execute();
}

void TFrmConfGEtiq::RvSysEtiqPrint(TReportCanvas &canvas)
{
    // The page margins are zero because TFolhaEtiquetas adds the layout's own margins to each
    // position; any other value would come on top of them.
    canvas.SetMargins(0, 0, 0, 0);
    // One sheet: every label holds its line numbers, each line the first digit of its number.
    const TGeometriaEtiqueta geometria = TGeometriaEtiqueta::DoRegistro(*QConfGEtiq);
    QStringList linhas;
    for (int k = 1; k <= geometria.LinhasPorEtiqueta; ++k)
        linhas << QString(qMax(0, geometria.Caracteres), QString::number(k).at(0));
    TFolhaEtiquetas folha(canvas, geometria);
    // Rows times columns is exactly one sheet: 10 rows of 3 make 30 labels, and since no label
    // follows the last one, no second page begins. With 0 rows or columns nothing is drawn.
    for (int i = 0; i < geometria.Linhas * geometria.Colunas; ++i)
        folha.Imprime(linhas);
}
