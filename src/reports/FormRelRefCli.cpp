/*
 * Lists the clients that match the filters, shows the references of the current one, and prints or
 * exports them all. bbSelecionarClick builds and opens the client query; each move in it runs
 * QCliAfterScroll, which reopens the two reference queries for that client. Printing depends on
 * the same handler, because walking the clients is what brings each one's references along. The
 * drawing itself is registered by RegistrarProjetoRelCliRef under the project name, which has to
 * happen before tbImprimirClick runs it.
 */
#include "reports/FormRelRefCli.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMFin.h"
#include "registrations/DMVen.h"
#include "shell/DMComp.h"

#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFrmRelRefCli> FrmRelRefCli;

// Registration and printing find each other through this name, so both must go on using this
// constant.
const QString ProjetoRelCliRef = QStringLiteral("RelCliRef.RAV");

namespace {

// A field the screen shows and exports, with its label.
struct TCampoRef
{
    // Read as Latin-1, so plain column names only; the label below is read as UTF-8 and may carry
    // accents.
    const char *Campo;
    const char *Rotulo;
};

// The clients' fields in their order (the labels head the export's client lines).
const TCampoRef CamposCliente[] = {{"cliparcod", "Cliente"},
                                   {"pardes", "Descrição"},
                                   {"parfan", "Fantasia"},
                                   {"parfone", "Fone"},
                                   {"cliruaent", "Rua"},
                                   {"cliducomp", "Dt.Ult Compra"},
                                   {"clibaient", "Bairro"},
                                   {"clicepent", "CEP"},
                                   {"mundes", "Município"},
                                   {"munufsigla", "UF"},
                                   {"locdes", "Localidade"},
                                   {"parcel", "Celular"},
                                   {"clilimdvenc", "Limite Venc"},
                                   {"parcnpjcpf", "CNPJ/CPF"},
                                   {"parierg", "IERG"},
                                   {"clilim", "Limite"},
                                   {"cliracod", "cliracod"},
                                   {"clibloq", "clibloq"},
                                   {"clibloqd", "clibloqd"},
                                   {"rades", "Ramo de Atividade"},
                                   {"clipz", "Prazo"}};
// The order is also that of the printed cells: the project takes its columns from NomesCampos, and
// DrawRow places them by index. Moving an entry here moves the printed column but not its heading.
const TCampoRef CamposReferencia[] = {
    {"clircontato", "Contato"}, {"clirfone", "Fone "}, {"clircel", "Cel"}, {"clirtipo", "Tipo"}};
// Here too DrawRow counts on the order: it joins the third and fourth fields, bank code and name,
// into one column.
const TCampoRef CamposBanco[] = {{"clibancontato", "Contato"},  {"clibanfone", "Fone"},
                                 {"clibanbancod", "Cod Banco"}, {"bandes", "."},
                                 {"clibanag", "Agencia"},       {"clibancc", "C.Corr"}};

template <size_t N> void RotulaCampos(TDataSet &d, const TCampoRef (&campos)[N])
{
    // A field that the query does not return is skipped, so the table may list more than a
    // statement selects.
    for (const TCampoRef &c : campos)
        if (TField *f = d.FindField(QLatin1String(c.Campo)))
            f->SetDisplayLabel(QString::fromUtf8(c.Rotulo));
}

template <size_t N> QStringList NomesCampos(const TCampoRef (&campos)[N])
{
    // Keeps the table's order, since the printed rows address these fields by index.
    QStringList nomes;
    for (const TCampoRef &c : campos)
        nomes << QLatin1String(c.Campo);
    return nomes;
}

// The read-only grids of the screen: info background, white bold titles on blue.
TDBGrid *GradeRef(QWidget *pai, const char *nome, TDataSource *fonte,
                  const QList<TColunaConsulta> &colunas)
{
    TDBGrid *g = GradeConsulta(pai, nome, fonte, colunas);
    g->SetOptions(g->Options() | dgRowSelect);
    g->SetColor(clInfoBk);
    g->TitleFont().SetColor(clWhite);
    g->TitleFont().SetStyle(TFontStyles(fsBold));
    // Has to stay dark enough for the white titles set above to be readable.
    g->SetFixedColor(TColor(12615680));
    return g;
}

// A group with its grid filling it.
TGroupBox *GrupoGrade(QWidget *pai, const QString &titulo, const char *nome, TDBGrid *&grade,
                      TDataSource *fonte, const QList<TColunaConsulta> &colunas)
{
    // The grid is created inside the group and handed back through `grade`, so the caller's member
    // is filled while the group itself goes to the splitter.
    auto *grupo = new TGroupBox(titulo, pai);
    grade = GradeRef(grupo, nome, fonte, colunas);
    auto *v = new QVBoxLayout(grupo);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(grade);
    return grupo;
}

} // namespace

void RegistrarProjetoRelCliRef()
{
    // The function registered here runs at each printing, with the canvas and the parameters and
    // data sets given by tbImprimirClick. The inner callbacks hold its locals by reference, which
    // works because Execute finishes before it returns.
    TDMImpressao::RegistrarProjetoRave(ProjetoRelCliRef, [](TReportCanvas &canvas,
                                                            const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 7);
        TBandReport relatorio(canvas);
        // Each client on two lines, then its references under their headings.
        const QStringList cli{"cliparcod", "pardes",    "parfan",    "parcnpjcpf", "parierg",
                              "cliruaent", "clibaient", "clicepent", "mundes",     "munufsigla",
                              "parfone",   "parcel",    "locdes",    "rades",      "cliducomp"};
        // The data sets are looked up by the names tbImprimirClick gives them. The marks "R" and
        // "B" come back as the first cell of the rows, and as "RT" and "BT" on the heading rows.
        auto linhas = LinhasMestreDetalhes(
            p.DataSet(QStringLiteral("RvQCCli")), cli,
            {{QStringLiteral("R"), p.DataSet(QStringLiteral("RvQCRef")),
              NomesCampos(CamposReferencia), QStringLiteral("Referências Comerciais/Pessoais")},
             {QStringLiteral("B"), p.DataSet(QStringLiteral("RvQCRefBanc")),
              NomesCampos(CamposBanco), QStringLiteral("Referências Bancárias")}});
        // Holds the second printed line of a client until the next request for a row.
        QList<QStringList> pendentes;
        relatorio.NextRow = [&](QStringList &celulas) {
            if (!pendentes.isEmpty()) {
                celulas = pendentes.takeFirst();
                return true;
            }
            if (!linhas(celulas))
                return false;
            // A master row is returned as "M" and queued once more as "M2" with the same cells. A
            // client with one reference of each kind therefore prints as M, M2, RT, R, BT, B. The
            // copy is needed because a row of the report is one line high.
            if (celulas.value(0) == QStringLiteral("M"))
                pendentes << (QStringList{QStringLiteral("M2")} + celulas.mid(1));
            return true;
        };
        // Columns of the references: contact, phone, mobile, type; of the bank references:
        // contact, phone, bank, branch, account.
        static const double xRef[] = {6, 11.2, 13.8, 16.4};
        // Five positions for six fields, as bank code and name share the third. Both arrays are
        // static so that DrawRow can use them without capturing anything.
        static const double xBanco[] = {6, 10.4, 12.8, 16.6, 18.3};
        relatorio.DrawRow = [](TReportCanvas &c, const QStringList &l, double y) {
            const QString marca = l.value(0);
            // Skips the mark: v(0) is the second cell, so the numbers below match the order of the
            // field lists. An index past the end gives an empty text.
            const auto v = [&l](int i) { return l.value(i + 1); };
            // Bold stays on the canvas from one row to the next, so each row starts by switching
            // it off.
            c.SetBold(false);
            if (marca == QStringLiteral("M")) {
                c.SetBold(true);
                c.PrintLeft(1, y, v(0) + QStringLiteral(" - ") + v(1));
                c.SetBold(false);
                c.PrintLeft(10.5, y, v(2));
                c.PrintLeft(14.5, y, QStringLiteral("CNPJ/CPF: ") + v(3));
                c.PrintRight(20, y, QStringLiteral("IE/RG: ") + v(4));
            } else if (marca == QStringLiteral("M2")) {
                // Cells 5 to 9 of `cli` are street, district, postal code, city and state; a
                // change in that list must be carried over to these numbers.
                c.PrintLeft(1.5, y, EnderecoProjetoPlano(v(5), v(6), v(7), v(8), v(9)));
                c.PrintLeft(11.2, y,
                            QStringLiteral("Fone: ") + v(10) + QStringLiteral("  Cel: ") + v(11));
                c.PrintRight(20, y, QStringLiteral("Últ.Compra: ") + v(14));
            } else if (marca == QStringLiteral("RT") || marca == QStringLiteral("BT")) {
                // A heading row has a single cell after its mark, the title; the column names are
                // supplied here.
                c.SetBold(true);
                c.PrintLeft(1.5, y, v(0));
                const QStringList titulos =
                    marca == QStringLiteral("RT")
                        ? QStringList{"Contato", "Fone", "Cel", "Tipo"}
                        : QStringList{"Contato", "Fone", "Banco", "Agência", "Conta"};
                // The chosen array must have at least as many positions as there are titles: four
                // for "RT", five for "BT".
                const double *x = marca == QStringLiteral("RT") ? xRef : xBanco;
                for (int i = 0; i < titulos.size(); ++i)
                    c.PrintLeft(x[i], y, titulos.at(i));
                c.SetBold(false);
            } else if (marca == QStringLiteral("R")) {
                for (int i = 0; i < 4; ++i)
                    c.PrintLeft(xRef[i], y, v(i));
            } else {
                // Takes the remaining mark, "B". Six cells become five columns: code 7 with name
                // "X" prints as "7 - X" in the third, and the branch and account follow.
                const QStringList celulas{v(0), v(1), v(2) + QStringLiteral(" - ") + v(3), v(4),
                                          v(5)};
                for (int i = 0; i < celulas.size(); ++i)
                    c.PrintLeft(xBanco[i], y, celulas.at(i));
            }
            return true;
        };
        // Sets the margins, the header and the footer, so it has to come before Execute.
        MolduraProjetoPlano(relatorio, p, QStringLiteral("RELAÇÃO DE REFERÊNCIAS DE CLIENTES"));
        relatorio.Execute();
    });
}

TFrmRelRefCli::TFrmRelRefCli(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmRelRefCli"),
                    QStringLiteral("Imprimir Listagem de boletos"), true,
                    QStringLiteral("tbImprimir"), QStringLiteral("ToolButton1"))
{
    resize(900, 620);
    // These are the base's two buttons under this screen's own names. MontaTela attaches the click
    // handlers through them, so they must be set before it is called.
    tbImprimir = BotaoImprimir;
    ToolButton1 = BotaoExportar;
    MontaTela();
    // Replaces the handler the base constructor assigned, so the base's FormShow, which adds the
    // login to the caption, is not run from here.
    OnShow = {this, &TFrmRelRefCli::FormShow};
    OnDestroy = {this, &TFrmRelRefCli::FormDestroy};
}

void TFrmRelRefCli::MontaTela()
{
    tbImprimir->OnClick = {this, &TFrmRelRefCli::tbImprimirClick};
    ToolButton1->OnClick = {this, &TFrmRelRefCli::ToolButton1Click};
    GroupBox1->SetCaption(QStringLiteral("Filtros"));
    TLayoutFiltros l(GroupBox1, Grade());
    // Each of these calls creates the code, the description and the button and stores them in the
    // members passed. They must all run before the `lookups` table below copies those pointers.
    l.Codigo(0, 0, "Vendedor", "EditVen2", EditVen2, "EditAVDes2", EditAVDes2, "bbAv2", bbAv2);
    l.Codigo(0, 5, "Area de Venda", "EditRelAv", EditRelAv, "EditRelAvDes", EditRelAvDes, "bbRelAv",
             bbRelAv);
    l.Codigo(1, 0, "Localidade", "EditLocCod", EditLocCod, "EditLocDes2", EditLocDes2, "bbLoc2",
             bbLoc2);
    l.Codigo(1, 5, "Rota", "EditRotaCod", EditRotaCod, "EditRotaDes", EditRotaDes, "bbRota",
             bbRota);
    l.Codigo(2, 0, "Tipo de Cobrança", "EditTcCod", EditTcCod, "EditTcDes", EditTcDes, "bbTc",
             bbTc);
    l.Codigo(2, 5, "Ramo Atividade", "EditRaCod", EditRaCod, "EditRaDes2", EditRaDes2, "bbRa2",
             bbRa2);
    EditFUF = l.Edit(3, 0, "EditFUF", "UF");
    EditFUF->setMaximumWidth(40);
    EditFUF->SetMaxLength(2);
    EditFUF->SetCharCase(ecUpperCase);
    // Together with the length and upper case set above, this keeps the field to at most two
    // capital letters, the form in which bbSelecionarClick compares the state.
    EditFUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };
    l.Codigo(3, 5, "Município", "EditFMunCod", EditFMunCod, "EditFMunDes", EditFMunDes, "bbFMun",
             bbFMun);
    // The order of the items matters: bbSelecionarClick takes index 1 as the delivery address and
    // anything else as the registered one.
    ComboEnd = ComboConsulta(
        GroupBox1, "ComboEnd",
        {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")});
    Grade()->addWidget(ComboEnd, 4, 6, 1, 2);
    bbSelecionar = new TBitBtn(GroupBox1);
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
    bbSelecionar->OnClick = {this, &TFrmRelRefCli::bbSelecionarClick};
    Grade()->addWidget(bbSelecionar, 4, 8);

    // One callback serves all the lookups; RetornaSQL tells them apart by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    // A null source is passed for the salesman while DMComp does not exist, and for the
    // municipality in every case.
    const struct
    {
        TEdit *Codigo, *Descricao;
        TSpeedButton *Botao;
        TDataSource *Fonte;
    } lookups[] = {
        {EditVen2, EditAVDes2, bbAv2, DMComp ? DMComp->DsPar : nullptr},
        {EditRelAv, EditRelAvDes, bbRelAv, ObtemDMVen()->DsArea_Venda},
        {EditLocCod, EditLocDes2, bbLoc2, ObtemDMVen()->DsLoc},
        {EditRotaCod, EditRotaDes, bbRota, ObtemDMVen()->DsRota},
        {EditTcCod, EditTcDes, bbTc, ObtemDMFin()->DsTC},
        {EditRaCod, EditRaDes2, bbRa2, ObtemDMVen()->DsRA},
        {EditFMunCod, EditFMunDes, bbFMun, nullptr},
    };
    for (const auto &k : lookups)
        TCriadorLookup::Create(k.Codigo, {k.Descricao}, k.Botao, sql)
            ->DefinirFonteListagem(k.Fonte);

    // :0 is the client's code, filled in by QCliAfterScroll. The limit also holds on paper, since
    // the report reads this same query: at most the first five references of a client appear.
    QRef = CriaConsulta(this, "QRef",
                        QStringLiteral("select clircontato, clirfone, clircel, clirtipo from clir "
                                       "where clircliparcod = :0 order by clircod limit 5"));
    // Limited to two per client. The join is an inner one, so a bank reference whose bank is not
    // in `ban` does not appear.
    QRefBanc = CriaConsulta(
        this, "QRefBanc",
        QStringLiteral("select clibancontato, clibanfone, clibanbancod, bandes, clibanag, "
                       "clibancc from cliban join ban on clibanbancod = bancod and "
                       "clibancliparcod = :0 order by clibanid limit 2"));
    DsRef = FonteConsulta(this, QRef, "DsRef");
    DsRef->SetAutoEdit(false);
    dsRefBanc = FonteConsulta(this, QRefBanc, "dsRefBanc");
    dsRefBanc->SetAutoEdit(false);
    DSCli->setObjectName(QStringLiteral("dsCli"));
    // Besides keeping the lower grids in step with the upper one, this is what refills the
    // references while the report walks the clients.
    QCli->AfterScroll = {this, &TFrmRelRefCli::QCliAfterScroll};
    // The labels are applied at each opening because bbSelecionarClick closes the query and gives
    // it a new statement every time.
    QCli->AfterOpen = [](TDataSet &d) { RotulaCampos(d, CamposCliente); };
    QRef->AfterOpen = [](TDataSet &d) { RotulaCampos(d, CamposReferencia); };
    QRefBanc->AfterOpen = [](TDataSet &d) { RotulaCampos(d, CamposBanco); };

    // The clients above, the two kinds of references side by side below; the splitters resize
    // the groups.
    auto *vertical = new TSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("Splitter1"));
    vertical->AddControl(GrupoGrade(vertical, QStringLiteral("Clientes"), "DBGrid1", DBGrid1, DSCli,
                                    {{"cliparcod", "Cliente"},
                                     {"pardes", "Descrição", 300},
                                     {"parfan", "Fantasia", 300},
                                     {"parcnpjcpf", "CNPJ/CPF"},
                                     {"parierg", "IERG"},
                                     {"parfone", "Fone"},
                                     {"cliducomp", "Dt.Ult Compra"},
                                     {"cliruaent", "Rua", 200},
                                     {"clibaient", "Bairro", 300},
                                     {"clicepent", "CEP"},
                                     {"mundes", "Município"},
                                     {"munufsigla", "UF", 20},
                                     {"locdes", "Localidade"},
                                     {"rades", "Ramo de Atividade", 300},
                                     {"clipz", "Prazo"}}));
    // Nested in the vertical splitter, so the two reference groups share the height left under the
    // clients.
    auto *referencias = new TSplitter(Qt::Horizontal, vertical);
    referencias->setObjectName(QStringLiteral("Splitter2"));
    referencias->AddControl(GrupoGrade(
        referencias, QStringLiteral("Referências Comerciais/Pessoais"), "DBGrid3", DBGrid3, DsRef,
        {{"clircontato", "Contato"},
         {"clirfone", "Fone "},
         {"clircel", "Cel"},
         {"clirtipo", "Tipo"}}));
    referencias->AddControl(GrupoGrade(referencias, QStringLiteral("Referências Bancárias"),
                                       "DBGrid2", DBGrid2, dsRefBanc,
                                       {{"clibancontato", "Contato"},
                                        {"clibanfone", "Fone"},
                                        {"clibanbancod", "Cod Banco"},
                                        {"bandes", "."},
                                        {"clibanag", "Agencia"},
                                        {"clibancc", "C.Corr"}}));
    vertical->AddControl(referencias);
    StBar = new TStatusBar(this);
    StBar->SetName(QStringLiteral("StBar"));
    // The third panel, index 2, shows the number of clients; bbSelecionarClick writes to it by
    // that index.
    for (int largura : {120, 120, 200})
        StBar->Panels().Add().SetWidth(largura);
    // In place of the base's stretch under the filters.
    auto *coluna = static_cast<QVBoxLayout *>(layout());
    // takeAt hands the item over to the caller, which must delete it. This counts on Monta having
    // added the stretch last and having made the layout a QVBoxLayout.
    delete coluna->takeAt(coluna->count() - 1);
    // The factor 1 gives the spare height to the grids, while the toolbar, the filters and the
    // status bar keep theirs.
    coluna->addWidget(vertical, 1);
    coluna->addWidget(StBar);
}

void TFrmRelRefCli::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFrmRelRefCli::FormDestroy(QObject *)
{
    // Cleared only when it points to this window, so that destroying one instance does not lose
    // the reference to another.
    if (FrmRelRefCli == this)
        FrmRelRefCli = nullptr;
}

void TFrmRelRefCli::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    // Each lookup's statements: by code, then the listing.
    const struct
    {
        // Either the code field or its button may be the sender, and both lead to the same pair of
        // statements.
        QObject *Codigo, *Botao;
        const char *PorCodigo, *Listagem;
    } lookups[] = {
        {EditVen2, bbAv2,
         "select pardes from rca join par on rcaparcod=parcod and parsit='A' where parcod=:0",
         "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where "
         "pardes like :0 order by pardes"},
        {EditRelAv, bbRelAv, "select av_descricao from area_venda where av_codigo=:0",
         "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by "
         "av_descricao"},
        {EditLocCod, bbLoc2, "select locdes from loc where loccod =:0",
         "select loccod,locdes from loc where locdes like :0 order by locdes"},
        {EditRotaCod, bbRota, "Select RotaDes as Descricao from rota where Rotacod =:0 ",
         "Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By "
         "Descricao "},
        {EditTcCod, bbTc,
         "select tcdes as descricao from doc join tc on doctccod=tccod and doctipo in "
         "('CPF','CPO') and docsta not in ('BA','RN','EX') and tccod =:0",
         "select distinct tccod as codigo,tcdes as descricao from doc join tc on doctccod=tccod "
         "and doctipo in ('CPF','CPO') and docsta not in ('BA','RN','EX') and tcdes like :0 "
         "order by descricao "},
        {EditRaCod, bbRa2, "select rades from ra where racod =:0",
         "select racod,rades from ra where rades like :0 order by rades"},
    };
    for (const auto &l : lookups)
        if (sender == l.Codigo || sender == l.Botao) {
            // Type 1 asks for the description of one code; any other type gets the listing, whose
            // :0 is matched with like. A sender that is in neither this table nor the test below
            // leaves `sql` as it came.
            sql = QString::fromUtf8(tipo == 1 ? l.PorCodigo : l.Listagem);
            return;
        }
    // Kept out of the table because its statement depends on the state typed at that moment.
    if (sender == EditFMunCod || sender == bbFMun) {
        // The municipalities of the state typed; the state enters the statement quoted.
        const QString uf = EditFUF->Text().trimmed().toUpper();
        // Typing "sp" adds " and munufsigla='SP'"; with the field empty, the municipalities of
        // every state are offered.
        const QString estado =
            uf.isEmpty() ? QString() : QStringLiteral(" and munufsigla=") + QuotedStr(uf);
        // The state's condition goes into both statements, so a code from another state is not
        // found either. In the listing it has to come before the order by.
        sql = tipo == 1 ? QStringLiteral("select mundes from mun where muncod=:0") + estado
                        : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                         "like :0") +
                              estado + QStringLiteral(" order by mundes;");
    }
}

void TFrmRelRefCli::bbSelecionarClick(QObject *)
{
    // Collects the conditions in Linhas together with their parameters; the values reach the query
    // only in AtribuiParametros, further down.
    TSQLParametrizado f;
    FiltroCodigoConsulta(f, EditVen2->Text(), "clircaparcod = %1", "ven");
    FiltroCodigoConsulta(f, EditRelAv->Text(), "cli_av_codigo = %1", "av");
    const QString uf = EditFUF->Text().trimmed().toUpper();
    if (!uf.isEmpty())
        f.Add(QStringLiteral("munufsigla = ") + f.Parametro(QStringLiteral("uf"), uf));
    // Item 1 compares the code with the client's delivery municipality, any other choice with the
    // registered one.
    FiltroCodigoConsulta(f, EditFMunCod->Text(),
                         ComboEnd->ItemIndex() == 1 ? "climuncodent = %1" : "parmuncod = %1",
                         "mun");
    FiltroCodigoConsulta(f, EditRotaCod->Text(), "locrotacod = %1", "rota");
    FiltroCodigoConsulta(f, EditRaCod->Text(), "cliracod = %1", "ra");
    // The client's first collection type.
    FiltroCodigoConsulta(f, EditTcCod->Text(),
                         "exists (select 1 from clitc where clitccliparcod = cliparcod and "
                         "clitcseq = 1 and clitctccod = %1)",
                         "tc");
    FiltroCodigoConsulta(f, EditLocCod->Text(), "cliloccod = %1", "loc");
    QCli->Close();
    // All the joins are inner: a client without a matching delivery municipality, locality or line
    // of activity is not listed. City and state come from the delivery municipality. When no
    // filter has added a condition, the where is left out altogether.
    QCli->SQL().SetText(
        QStringLiteral(
            "select distinct cliparcod, pardes, parfan, parfone, cliruaent, cliducomp, "
            "clibaient, clicepent, mundes, munufsigla, locdes, parcel, clilimdvenc, parcnpjcpf, "
            "parierg, clilim, cliracod, clibloq, cast(clibloqd as date) as clibloqd, cast(rades as "
            "varchar(254)) as rades, clipz from cli join par on cliparcod = parcod join mun on "
            "climuncodent = muncod join loc on cliloccod = loccod join ra on cliracod = racod") +
        (f.Linhas.isEmpty() ? QString()
                            : QStringLiteral(" where ") + f.Linhas.join(QStringLiteral(" and "))) +
        QStringLiteral(" order by pardes, cliparcod"));
    // The values are bound after the text is set, as the parameters belong to the new statement.
    f.AtribuiParametros(*QCli);
    AbreTabela(*QCli);
    // Going to the last row first makes the count below cover the whole result even if rows are
    // fetched as needed; coming back leaves the first client current, with its references loaded.
    QCli->Last();
    QCli->First();
    StBar->Panels()[2].SetText(QStringLiteral("Qtde de Clientes: ") +
                               QString::number(QCli->RecordCount()));
}

void TFrmRelRefCli::QCliAfterScroll(TDataSet &d)
{
    // Both queries are closed before the new code is set and then opened again, so each client
    // passed costs two statements. Both must have the client's code as their first parameter.
    for (TQuery *q : {QRef, QRefBanc}) {
        q->Close();
        q->Params()[0].SetValue(d.FieldByName(QStringLiteral("cliparcod")).AsInteger());
        AbreTabela(*q);
    }
}

void TFrmRelRefCli::tbImprimirClick(QObject *)
{
    Application().ProcessMessages();
    // Active is tested first, so a query that was never opened gets the same message as an empty
    // one.
    if (!QCli->Active() || QCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    // The names must match those the registered drawing asks for. The screen's own queries are
    // passed, not copies, so the report shows the clients last selected, even if the filters were
    // edited since, and moves the cursor of the grids as it reads.
    impressao.ExecutarProjetoRave(ProjetoRelCliRef, {QStringLiteral("Data")},
                                  {DataExtensoEmpresaRave()},
                                  {{QStringLiteral("RvQCCli"), QCli},
                                   {QStringLiteral("RvQCRef"), QRef},
                                   {QStringLiteral("RvQCRefBanc"), QRefBanc}});
}

QString TFrmRelRefCli::ArquivoExportacao() const
{
    // The server's time down to the second keeps successive exports in separate files. It is
    // written without colons, which Windows does not allow in file names: 14:23:10 becomes
    // "142310".
    return QDir(PastaDesktop())
        .filePath(QStringLiteral("Relacao_de_Referencias_clientes ") +
                  DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss")) +
                  QStringLiteral(".txt"));
}

void TFrmRelRefCli::ToolButton1Click(QObject *)
{
    if (!QCli->Active() || QCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser exportado."), MENS_ADVERTENCIA);
        return;
    }
    // The clients are the master and the two reference queries its details, in the order in which
    // the screen shows them.
    ExportaMestreDetalheCSV(*QCli, {QRef, QRefBanc}, ArquivoExportacao());
}
