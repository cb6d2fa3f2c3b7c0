/*
 * Edits a label layout made of one header row and three sets of details: texts, bar codes, and
 * lines or boxes. The constructor describes each set in a TDetalheLayEtiq, and CriaDetalhe builds
 * its query, update statements, entry strip and grid from that, so one set of routines serves the
 * three. Moving to another header row reloads the details, and the strips are enabled while the
 * header is being edited. Rows added, changed or deleted stay cached until the header is posted;
 * QueryCadastroAfterPost then writes header and details in one transaction. Cancelling throws the
 * cached rows away.
 */
#include "reports/FormLayEtiqZebra.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "printing/labels/DMEtiqueta.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Becomes null when the form is destroyed, as a QPointer does, so it can be tested before use.
QPointer<TFormLayEtiqZebra> FormLayEtiqZebra;

namespace {

// The position in this list is the code stored in the database: 0 is "Normal", 1 is "270º", 2 is
// "180º" and 3 is "90º". Changing the order would give saved rows another orientation.
const QStringList Orientacoes{QStringLiteral("Normal"), QStringLiteral("270º"),
                              QStringLiteral("180º"), QStringLiteral("90º")};

const QString MensagemSemColuna =
    QStringLiteral("O layout de etiquetas deve ter ao menos uma coluna.");

// The caption of an orientation code; nothing for codes outside 0–3.
QString DescricaoOrientacao(const TField &campo)
{
    // Null is handled apart from 0, since 0 has the caption "Normal" and an unset orientation
    // should show as blank.
    if (campo.IsNull())
        return QString();
    const int codigo = campo.AsInteger();
    return codigo >= 0 && codigo < Orientacoes.size() ? Orientacoes[codigo] : QString();
}

// The drop-down style allows no free text, so an index maps directly to a code. A fixed list
// starts on its first item; the view field lists are created empty and are filled later by
// carregaCombos.
TComboBox *NovaEscolha(QWidget *pai, const QString &nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(nome);
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    if (!itens.isEmpty())
        c->SetItemIndex(0);
    return c;
}

// An entry edit of a strip: digits only unless it takes any text; highlighted while focused.
TEdit *NovaEntrada(QWidget *pai, const QString &nome, bool numerica)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    TCompCtrl *cor = TCompCtrl::Cria(e);
    if (numerica)
        cor->AceitarNumeros();
    return e;
}

} // namespace

// --- ModeloLayEtiq --------------------------------------------------------------------------

void ModeloLayEtiq::Configurar()
{
    SetNomeTabela(QStringLiteral("layetiq"));
    SetNomeSequencia(QStringLiteral("seq_layetiq"));
    SetCampoChave(QStringLiteral("lecod"));
    // The key is the code together with the company. The two names stand in the same order as the
    // parameters :0 and :1 of the statement given to QueryCadastro.
    SetNomesChave(
        VarArrayOf({Variant(QStringLiteral("lecod")), Variant(QStringLiteral("leempparcod"))}));
    SetCampoDescricao(QStringLiteral("ledes"));
    SetDescricaoRegistro(QStringLiteral("o Layout de Etiqueta"));
    SetSQLListagem(QStringLiteral("select lecod,ledes from layetiq order by lecod desc"));
    SetSQLPesquisa(QStringLiteral(
        "select lecod,leempparcod,ledes from layetiq where ledes like :0 order by lecod desc "));
}

// The company is set as soon as the row is created, because it is part of the layout's key and
// Inclui copies it into the detail rows typed before the first save.
void ModeloLayEtiq::NovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("leempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(QStringLiteral("letipo")).SetAsInteger(0);
}

// Problems are reported through AdicionaMensagem instead of being thrown. ResolveViewEtiqueta is
// called here just for the exception it raises on an unusable name; its result is not kept.
void ModeloLayEtiq::AntesGravar(TDataSet &dataSet)
{
    // The label printer needs a view it can read and at least one label a row.
    try {
        ResolveViewEtiqueta(dataSet.FieldByName(QStringLiteral("leview")).AsString());
    } catch (const EAbort &) {
        // This handler must stand before the next one: EAbort is itself an Exception, and the
        // general handler would turn a silent abort into a message.
        throw;
    } catch (const Exception &e) {
        AdicionaMensagem(e.Message());
        return;
    }
    // A missing value is refused like 0 or a negative number. This check is not reached when the
    // view has already failed, so one problem is reported at a time.
    const TField &colunas = dataSet.FieldByName(QStringLiteral("lecolunas"));
    if (colunas.IsNull() || colunas.AsInteger() < 1)
        AdicionaMensagem(MensagemSemColuna);
}

// --- TFormLayEtiqZebra ----------------------------------------------------------------------

TFormLayEtiqZebra::TFormLayEtiqZebra(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormLayEtiqZebra"));
    SetCaption(QStringLiteral("Layout de Etiqueta Zebra"));
    PanelTitulo->SetCaption(QStringLiteral("LAYOUT DE ETIQUETA ZEBRA [v14.05.08.1]"));
    resize(860, 640);

    // The layout code is the first parameter and the company the second. The detail queries and
    // the deletes use the reverse order, so values cannot be shared between them without care.
    QueryCadastro->SQL().SetText(
        QStringLiteral("select * from layetiq where lecod =:0 and leempparcod =:1"));
    NovosCampos(QueryCadastro, 0,
                {{"lecod", ftInteger, 0, "Código"},
                 {"leempparcod", ftInteger, 0, "Empresa"},
                 {"ledes", ftString, 254, "Descrição", true},
                 {"letipo", ftInteger, 0, "Tipo"},
                 {"leview", ftString, 254, "View", true},
                 {"lemodelo", ftInteger, 0, "Modelo"},
                 {"leporta", ftString, 254, "Porta", true},
                 {"lecolunas", ftInteger, 0, "Qtde. Colunas"},
                 {"le_dif_colunas", ftInteger, 0, "Espaço entre Colunas"}});

    QWidget *p = CamposCadastro();
    auto *raiz = new QVBoxLayout(p);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *cabecalho = new QGridLayout;
    raiz->addLayout(cabecalho);
    const auto rotulo = [p](const char *texto, QWidget *controle) {
        auto *l = new TLabel(Txt(texto), p);
        l->setBuddy(controle);
        return l;
    };
    DBEditLeDes = NovoDBEdit(p, "DBEditLeDes", DsCadastro, "ledes", 254);
    DBEditLeView = NovoDBEdit(p, "DBEditLeView", DsCadastro, "leview", 254);
    DBEditLePorta = NovoDBEdit(p, "DBEditLePorta", DsCadastro, "leporta", 254);
    // This combo is not bound to a field. Its index is the number stored in lemodelo, from 0 for
    // "Nenhum" to 4 for "Epl2"; QueryCadastroAfterScroll loads it and QueryCadastroBeforePost
    // writes it back. New models therefore belong at the end of the list.
    cbModelo =
        NovaEscolha(p, QStringLiteral("cbModelo"),
                    {QStringLiteral("Nenhum"), QStringLiteral("Ppla"), QStringLiteral("Pplb"),
                     QStringLiteral("ZPLII"), QStringLiteral("Epl2")});
    TCompCtrl::Cria(cbModelo);
    DBEditLeColunas = NovoDBEdit(p, "DBEditLeColunas", DsCadastro, "lecolunas", 9, 90);
    DBEditLeDifColunas = NovoDBEdit(p, "DBEditLeDifColunas", DsCadastro, "le_dif_colunas", 9, 90);
    for (TDBEdit *e : {DBEditLeColunas, DBEditLeDifColunas})
        e->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    cabecalho->addWidget(rotulo("Descrição", DBEditLeDes), 0, 0);
    cabecalho->addWidget(DBEditLeDes, 0, 1, 1, 3);
    cabecalho->addWidget(rotulo("View", DBEditLeView), 1, 0);
    cabecalho->addWidget(DBEditLeView, 1, 1);
    cabecalho->addWidget(rotulo("Porta", DBEditLePorta), 1, 2);
    cabecalho->addWidget(DBEditLePorta, 1, 3);
    cabecalho->addWidget(rotulo("Modelo", cbModelo), 2, 0);
    cabecalho->addWidget(cbModelo, 2, 1);
    auto *colunas = new QHBoxLayout;
    colunas->addWidget(rotulo("Qtde. Colunas", DBEditLeColunas));
    colunas->addWidget(DBEditLeColunas);
    colunas->addWidget(rotulo("Espaço entre Colunas", DBEditLeDifColunas));
    colunas->addWidget(DBEditLeDifColunas);
    colunas->addStretch(1);
    cabecalho->addLayout(colunas, 2, 2, 1, 2);
    cabecalho->setColumnStretch(1, 1);
    cabecalho->setColumnStretch(3, 1);

    PageControl1 = new TPageControl(p);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    TabTextos = PageControl1->AddPage(QStringLiteral("Textos"));
    TabTextos->SetName(QStringLiteral("TabTextos"));
    TabCodBarras = PageControl1->AddPage(QStringLiteral("Cód. Barras"));
    TabCodBarras->SetName(QStringLiteral("TabCodBarras"));
    TabCaixas = PageControl1->AddPage(QStringLiteral("Linhas/Caixas"));
    TabCaixas->SetName(QStringLiteral("TabCaixas"));

    // Texts.
    gbTextos = new TGroupBox(TabTextos);
    gbTextos->SetName(QStringLiteral("gbTextos"));
    cbITOrientacao = NovaEscolha(gbTextos, QStringLiteral("cbITOrientacao"), Orientacoes);
    TCompCtrl::Cria(cbITOrientacao);
    // Starts without items because its choices are the columns of the layout's view, which is not
    // known yet.
    cbITCampo = NovaEscolha(gbTextos, QStringLiteral("cbITCampo"), {});
    EditITFonte = NovaEntrada(gbTextos, QStringLiteral("EditITFonte"), true);
    EditITMultiplicadorH = NovaEntrada(gbTextos, QStringLiteral("EditITMultiplicadorH"), true);
    EditITMultiplicadorV = NovaEntrada(gbTextos, QStringLiteral("EditITMultiplicadorV"), true);
    EditITHorizontal = NovaEntrada(gbTextos, QStringLiteral("EditITHorizontal"), true);
    EditITVertical = NovaEntrada(gbTextos, QStringLiteral("EditITVertical"), true);
    EditITSubFonte = NovaEntrada(gbTextos, QStringLiteral("EditITSubFonte"), true);
    EditITReverso = NovaEntrada(gbTextos, QStringLiteral("EditITReverso"), false);
    // One character matches the size of the column that CriaDetalhe creates for this flag.
    EditITReverso->SetMaxLength(1);
    // The descriptor has to be complete before CriaDetalhe runs, since the statements, strip and
    // grid are derived from it. CampoChave names the column that, with company and layout,
    // identifies a row.
    textos_.Faixa = gbTextos;
    textos_.Orientacao = cbITOrientacao;
    textos_.CampoView = cbITCampo;
    textos_.CampoEmpresa = QStringLiteral("itempparcod");
    textos_.CampoLayout = QStringLiteral("itlecod");
    textos_.CampoOrientacao = QStringLiteral("itorientacao");
    textos_.CampoChave = QStringLiteral("itcampo");
    textos_.MensagemSemChave = QStringLiteral("Informe o campo.");
    // Each line ties an edit to its column and to the value used when the edit is left blank. The
    // order of the lines is the order of the strip, the grid and the captions passed to
    // CriaDetalhe, so they have to be changed together.
    textos_.Entradas = {
        {EditITFonte, QStringLiteral("itfonte"), QStringLiteral("0")},
        {EditITMultiplicadorH, QStringLiteral("itmultiplicadorh"), QStringLiteral("0")},
        {EditITMultiplicadorV, QStringLiteral("itmultiplicadorv"), QStringLiteral("0")},
        {EditITHorizontal, QStringLiteral("ithorizontal"), QStringLiteral("0")},
        {EditITVertical, QStringLiteral("itvertical"), QStringLiteral("0")},
        {EditITSubFonte, QStringLiteral("itsubfonte"), QStringLiteral("0")},
        {EditITReverso, QStringLiteral("itimprimirreverso"), QStringLiteral("N")}};
    CriaDetalhe(textos_, QStringLiteral("layetiq_it"), QStringLiteral("IT"),
                QStringLiteral("DBGridDocqui"),
                {QStringLiteral("Orientação"), QStringLiteral("Campo"), QStringLiteral("Fonte"),
                 QStringLiteral("Multiplicador H"), QStringLiteral("Multiplicador V"),
                 QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                 QStringLiteral("Sub-Fonte"), QStringLiteral("Reverso")},
                true);
    // The form's named members point to the same objects that the descriptor holds. They are set
    // after CriaDetalhe, which is what creates them.
    QueryIT = textos_.Query;
    USIT = textos_.Update;
    DsIT = textos_.Fonte;
    DBGridDocqui = textos_.Grade;

    // Barcodes.
    gbCobBarras = new TGroupBox(TabCodBarras);
    gbCobBarras->SetName(QStringLiteral("gbCobBarras"));
    cbICBOrientacao = NovaEscolha(gbCobBarras, QStringLiteral("cbICBOrientacao"), Orientacoes);
    TCompCtrl::Cria(cbICBOrientacao);
    cbICBCampo = NovaEscolha(gbCobBarras, QStringLiteral("cbICBCampo"), {});
    EditICBTipo = NovaEntrada(gbCobBarras, QStringLiteral("EditICBTipo"), false);
    EditICBLargBarraLarga = NovaEntrada(gbCobBarras, QStringLiteral("EditICBLargBarraLarga"), true);
    EditICBLargBarraFina = NovaEntrada(gbCobBarras, QStringLiteral("EditICBLargBarraFina"), true);
    EditICBHorizontal = NovaEntrada(gbCobBarras, QStringLiteral("EditICBHorizontal"), true);
    EditICBVertical = NovaEntrada(gbCobBarras, QStringLiteral("EditICBVertical"), true);
    EditICBAltura = NovaEntrada(gbCobBarras, QStringLiteral("EditICBAltura"), true);
    EditICBExibeCodBarras =
        NovaEntrada(gbCobBarras, QStringLiteral("EditICBExibeCodBarras"), false);
    EditICBExibeCodBarras->SetMaxLength(1);
    barras_.Faixa = gbCobBarras;
    barras_.Orientacao = cbICBOrientacao;
    barras_.CampoView = cbICBCampo;
    barras_.CampoEmpresa = QStringLiteral("icbempparcod");
    barras_.CampoLayout = QStringLiteral("icblecod");
    barras_.CampoOrientacao = QStringLiteral("icborientacao");
    barras_.CampoChave = QStringLiteral("icbcampo");
    barras_.MensagemSemChave = QStringLiteral("Informe o campo.");
    // The defaults differ by meaning: a blank type becomes "E30" and a blank display flag "S",
    // while the numeric entries become "0".
    barras_.Entradas = {
        {EditICBTipo, QStringLiteral("icbtipobarras"), QStringLiteral("E30")},
        {EditICBLargBarraLarga, QStringLiteral("icblargurabarralarga"), QStringLiteral("0")},
        {EditICBLargBarraFina, QStringLiteral("icblargurabarrafina"), QStringLiteral("0")},
        {EditICBHorizontal, QStringLiteral("icbhorizontal"), QStringLiteral("0")},
        {EditICBVertical, QStringLiteral("icbvertical"), QStringLiteral("0")},
        {EditICBAltura, QStringLiteral("icbalturacodbarras"), QStringLiteral("0")},
        {EditICBExibeCodBarras, QStringLiteral("icbexibecodigo"), QStringLiteral("S")}};
    CriaDetalhe(
        barras_, QStringLiteral("layetiq_icb"), QStringLiteral("ICB"), QStringLiteral("DBGrid1"),
        {QStringLiteral("Orientação"), QStringLiteral("Campo"), QStringLiteral("Tipo Codigo"),
         QStringLiteral("Barra Larga"), QStringLiteral("Barra Fina"), QStringLiteral("Horizontal"),
         QStringLiteral("Vertical"), QStringLiteral("Altura"), QStringLiteral("Exibe Cod")},
        true);
    QueryICB = barras_.Query;
    USICB = barras_.Update;
    DsICB = barras_.Fonte;
    DBGrid1 = barras_.Grade;

    // Lines and boxes.
    gbCaixas = new TGroupBox(TabCaixas);
    gbCaixas->SetName(QStringLiteral("gbCaixas"));
    EditICXHorizontal = NovaEntrada(gbCaixas, QStringLiteral("EditICXHorizontal"), true);
    EditICXVertical = NovaEntrada(gbCaixas, QStringLiteral("EditICXVertical"), true);
    EditICXLargura = NovaEntrada(gbCaixas, QStringLiteral("EditICXLargura"), true);
    EditICXAltura = NovaEntrada(gbCaixas, QStringLiteral("EditICXAltura"), true);
    EditICXEspessHorizontal =
        NovaEntrada(gbCaixas, QStringLiteral("EditICXEspessHorizontal"), true);
    EditICXEspessVertical = NovaEntrada(gbCaixas, QStringLiteral("EditICXEspessVertical"), true);
    EditICXNum = NovaEntrada(gbCaixas, QStringLiteral("EditICXNum"), true);
    // Boxes have no orientation and no view field, so those two pointers are not set here. The
    // shared routines test them and use Numero as the key instead.
    caixas_.Faixa = gbCaixas;
    caixas_.Numero = EditICXNum;
    caixas_.CampoEmpresa = QStringLiteral("icxempparcod");
    caixas_.CampoLayout = QStringLiteral("icxlecod");
    caixas_.CampoChave = QStringLiteral("icxnum");
    caixas_.MensagemSemChave = QStringLiteral("Informe o Número.");
    caixas_.Entradas = {
        {EditICXHorizontal, QStringLiteral("icxhorizontal"), QStringLiteral("0")},
        {EditICXVertical, QStringLiteral("icxvertical"), QStringLiteral("0")},
        {EditICXLargura, QStringLiteral("icxlargura"), QStringLiteral("0")},
        {EditICXAltura, QStringLiteral("icxaltura"), QStringLiteral("0")},
        {EditICXEspessHorizontal, QStringLiteral("icxespessurahorizontal"), QStringLiteral("0")},
        {EditICXEspessVertical, QStringLiteral("icxespessuravertical"), QStringLiteral("0")}};
    // With false as the last argument the key comes after the other entries, so "Número" is the
    // last of the seven captions.
    CriaDetalhe(
        caixas_, QStringLiteral("layetiq_icx"), QStringLiteral("ICX"), QStringLiteral("DBGrid2"),
        {QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Largura"),
         QStringLiteral("Altura"), QStringLiteral("Espess. Horizontal"),
         QStringLiteral("Espess. Vertical"), QStringLiteral("Número")},
        false);
    QueryICX = caixas_.Query;
    USICX = caixas_.Update;
    DsICX = caixas_.Fonte;
    DBGrid2 = caixas_.Grade;

    DBEditLeView->OnExit = {this, &TFormLayEtiqZebra::EditLeViewExit};
    // This is the last edit of its strip, so Enter completes the row. The key is cleared first, so
    // that it has no further effect once IncluiIT moves the focus.
    EditITReverso->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluiIT();
        }
    };
    EditICBExibeCodBarras->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluiICB();
        }
    };
    // Unlike the flags of the other two strips, the number is filtered for digits, and Enter is
    // tested on what the filter leaves in k.
    EditICXNum->OnKeyPress = [this](QObject *, QChar &k) {
        FiltraTeclaNumerica(k);
        if (k == QChar(13)) {
            k = QChar();
            IncluiICX();
        }
    };
    DBGridDocqui->OnDblClick = {this, &TFormLayEtiqZebra::DBGridDocquiDblClick};
    DBGrid1->OnDblClick = {this, &TFormLayEtiqZebra::DBGrid1DblClick};
    DBGrid2->OnDblClick = {this, &TFormLayEtiqZebra::DBGrid2DblClick};
    gbTextos->OnExit = {this, &TFormLayEtiqZebra::gbTextosExit};
    gbCobBarras->OnExit = {this, &TFormLayEtiqZebra::gbCobBarrasExit};
    gbCaixas->OnExit = {this, &TFormLayEtiqZebra::gbCaixasExit};
}

TFormLayEtiqZebra::~TFormLayEtiqZebra() = default;

// Turns a filled descriptor into working parts and stores them back in it. The prefix names them:
// "IT" gives QueryIT, USIT and DsIT. The orientation argument also decides the column order,
// whether the key is text or a number, and the extra caption column.
void TFormLayEtiqZebra::CriaDetalhe(TDetalheLayEtiq &d, const QString &tabela,
                                    const QString &prefixo, const QString &nomeGrade,
                                    const QStringList &titulos, bool orientacao)
{
    QWidget *aba = d.Faixa->parentWidget();
    d.Query = new TQuery(&dbvux(), this);
    d.Query->setObjectName(QStringLiteral("Query") + prefixo);
    // Both parameters are set by position in AbreDetalhes: 0 is the company and 1 the layout.
    d.Query->SQL().SetText(QStringLiteral("select * from ") + tabela + QStringLiteral(" where ") +
                           d.CampoEmpresa + QStringLiteral(" = :0 and ") + d.CampoLayout +
                           QStringLiteral(" =:1"));
    // The columns in the grid's order; every one is written.
    QStringList colunas{d.CampoEmpresa, d.CampoLayout};
    // With orientation the order is company, layout, orientation, key and entries; without it the
    // key goes last. For boxes that makes icxempparcod, icxlecod, the six measures and then
    // icxnum. The grid relies on the first two being company and layout.
    if (orientacao)
        colunas << d.CampoOrientacao << d.CampoChave;
    for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
        colunas << e.Campo;
    if (!orientacao)
        colunas << d.CampoChave;
    for (const QString &c : colunas) {
        // Texts: the view's field and the barcode type (254), the one-letter flags; the rest
        // are whole numbers.
        const bool longo = (orientacao && c == d.CampoChave) || c == QLatin1String("icbtipobarras");
        // The flags are recognised by the end of their names, here itimprimirreverso and
        // icbexibecodigo. A new one-letter column with another ending would be created as a
        // number.
        const bool letra =
            c.endsWith(QLatin1String("reverso")) || c.endsWith(QLatin1String("exibecodigo"));
        // As examples, itcampo becomes text of 254, itimprimirreverso text of 1 and itfonte an
        // integer. Inclui reads these types back to decide which entries must be whole numbers.
        d.Query->AddField(c, longo || letra ? ftString : ftInteger, longo ? 254 : (letra ? 1 : 0));
    }
    if (orientacao)
        d.Query->AddCalcField(QStringLiteral("ori_des"), ftString, 10);
    // The column name and the flag are captured by value, because the handler runs long after this
    // call has ended. Boxes have no ori_des field, so for them the handler does nothing.
    d.Query->OnCalcFields = [campo = d.CampoOrientacao, orientacao](TDataSet &q) {
        if (orientacao)
            q.FieldByName(QStringLiteral("ori_des"))
                .SetAsString(DescricaoOrientacao(q.FieldByName(campo)));
    };
    // Detail rows wait in the cache until the header is saved. That allows typing them for a new
    // layout and giving them up together with it.
    d.Query->SetCachedUpdates(true);

    d.Update = new TUpdateSQL(this);
    d.Update->setObjectName(QStringLiteral("US") + prefixo);
    // The OLD_ parameters carry the values a row had before it was edited. They are needed since
    // an update may write the key columns too, and a condition on the new values would miss the
    // stored row.
    const QString chave = QStringLiteral(" where ") + d.CampoEmpresa + QStringLiteral(" = :OLD_") +
                          d.CampoEmpresa + QStringLiteral(" and ") + d.CampoLayout +
                          QStringLiteral(" = :OLD_") + d.CampoLayout + QStringLiteral(" and ") +
                          d.CampoChave + QStringLiteral(" = :OLD_") + d.CampoChave;
    QStringList atribuicoes, parametros;
    // For itfonte this yields "itfonte = :itfonte" for the update and ":itfonte" for the insert.
    // Building both from one list keeps the insert's columns and values in step.
    for (const QString &c : colunas) {
        atribuicoes << c + QStringLiteral(" = :") + c;
        parametros << u':' + c;
    }
    d.Update->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                                  atribuicoes.join(QStringLiteral(", ")) + chave);
    d.Update->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                                  colunas.join(QStringLiteral(", ")) +
                                  QStringLiteral(") values (") +
                                  parametros.join(QStringLiteral(", ")) + u')');
    d.Update->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + chave);
    d.Query->SetUpdateObject(d.Update);
    d.Fonte = new TDataSource(this);
    d.Fonte->setObjectName(QStringLiteral("Ds") + prefixo);
    d.Fonte->SetDataSet(d.Query);

    // The strip: captions over their controls in tab order; the grid below it.
    auto *faixa = new QGridLayout(d.Faixa);
    QList<QWidget *> controles;
    // The controls are gathered in the order of the captions, which are matched by index just
    // below. A mismatch would put a caption over the wrong edit.
    if (orientacao)
        controles << d.Orientacao << d.CampoView;
    for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
        controles << e.Edit;
    if (d.Numero)
        controles << d.Numero;
    for (int i = 0; i < controles.size(); ++i) {
        auto *r = new TLabel(titulos.value(i), d.Faixa);
        r->setBuddy(controles[i]);
        faixa->addWidget(r, 0, i);
        faixa->addWidget(controles[i], 1, i);
        // Column 1 holds the view field's combo when there is an orientation, and it gets three
        // times the stretch because column names can be long.
        faixa->setColumnStretch(i, i == 1 && orientacao ? 3 : 1);
    }
    // The strip starts disabled and is opened by DsCadastroStateChange or AbreDetalhes while the
    // header is in edit.
    d.Faixa->SetEnabled(false);

    // The grid shows the columns after company and layout, the orientation by its caption.
    QStringList camposGrade = colunas.mid(2);
    // After company and layout are cut off, the orientation is the first column left. Replacing it
    // in place keeps the remaining columns under their captions.
    if (orientacao)
        camposGrade[0] = QStringLiteral("ori_des");
    QList<QPair<QString, QString>> grade;
    for (int i = 0; i < camposGrade.size(); ++i)
        grade.append({camposGrade[i], titulos.value(i)});
    d.Grade = GradeSomenteLeitura(aba, nomeGrade, d.Fonte, grade);
    for (int i = 0; i < d.Grade->Columns().Count(); ++i)
        d.Grade->Columns()[i]->SetWidth(camposGrade[i] == d.CampoChave && orientacao ? 180 : 90);

    auto *v = new QVBoxLayout(aba);
    v->addWidget(d.Faixa);
    v->addWidget(d.Grade, 1);
}

void TFormLayEtiqZebra::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    // The model brings the rules of the layout, among them the defaults of a new row and the
    // checks before saving, and is tied to the form's data source.
    DefineModelo(ModeloBase::Criar<ModeloLayEtiq>(DsCadastro));
    PageControl1->SetActivePage(TabTextos);
}

void TFormLayEtiqZebra::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter reaches these edits' own handlers, and their text keeps the case typed.
    QWidget *ativo = ActiveControl();
    // These are the last edits of the three strips, where Enter adds the row. If the base form
    // took the key first, the row might not be added.
    if (ativo == EditITReverso || ativo == EditICBExibeCodBarras || ativo == EditICXNum)
        return;
    TFormBaseCadastro::FormKeyPress(sender, key);
}

// The model combo and the strips are not tied to the header's fields, so they do not follow its
// state by themselves. Without this, details could be changed while the header is merely being
// viewed.
void TFormLayEtiqZebra::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const bool editando = QueryCadastro->EmEdicao();
    cbModelo->SetEnabled(editando);
    for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_})
        d->Faixa->SetEnabled(editando);
}

// Fills both view field combos with the columns of the layout's view. The result is false when the
// view cannot be read; having no open header or no view name counts as success with nothing to
// load.
bool TFormLayEtiqZebra::carregaCombos()
{
    if (!QueryCadastro->Active())
        return true;
    const QString view = QueryCadastro->FieldByName(QStringLiteral("leview")).AsString().trimmed();
    if (view.isEmpty())
        return true;
    std::unique_ptr<TQuery> colunas;
    // The condition 0 = 1 is false for every row, so the query returns the column names without
    // reading data.
    try {
        // Only a name of the database's tables and views ever reaches the statement.
        colunas = AbreConsultaSQL(QStringLiteral("select * from ") + ResolveViewEtiqueta(view) +
                                  QStringLiteral(" where 0 = 1 "));
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // This also runs while scrolling, when the edit may be disabled or hidden and unable to
        // take the focus. The message is shown in either case.
        if (DBEditLeView->isEnabled() && DBEditLeView->isVisible())
            DBEditLeView->SetFocus();
        return false;
    }
    for (TComboBox *c : {cbITCampo, cbICBCampo}) {
        c->Clear();
        for (int i = 0; i < colunas->FieldCount(); ++i)
            c->Items().Add(colunas->Fields(i).FieldName());
        // No column is preselected, so the user has to choose one. Inclui refuses an index below
        // 0.
        c->SetItemIndex(-1);
    }
    return true;
}

void TFormLayEtiqZebra::EditLeViewExit(QObject *sender)
{
    RestauraCorControle(sender);
    // What was typed counts before the field is read.
    RegistraDigitado(QueryCadastro);
    carregaCombos();
}

// Loads the three detail queries for the current header row. Closing a query drops its cached
// changes, which is why saving applies and commits them before this runs. Without a header row the
// key is 0 and 0.
void TFormLayEtiqZebra::AbreDetalhes()
{
    const bool ativo = QueryCadastro->Active() && !QueryCadastro->IsEmpty();
    const Variant empresa =
        ativo ? QueryCadastro->FieldByName(QStringLiteral("leempparcod")).Value() : Variant(0);
    const Variant layout =
        ativo ? QueryCadastro->FieldByName(QStringLiteral("lecod")).Value() : Variant(0);
    for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_}) {
        // Nothing can be entered while the query is being replaced. Afterwards the strip opens
        // again if the header is in edit or insert state.
        d->Faixa->SetEnabled(false);
        d->Query->DisableControls();
        // EnableControls is called on both ways out, because one missing call would leave the grid
        // detached from its query for good.
        try {
            d->Query->Close();
            d->Query->Params()[0].SetValue(empresa);
            d->Query->Params()[1].SetValue(layout);
            d->Query->Open();
        } catch (...) {
            d->Query->EnableControls();
            throw;
        }
        d->Query->EnableControls();
        d->Faixa->SetEnabled(QueryCadastro->EmEdicao());
    }
}

// Brings the parts that are not data-bound into line with the row: the model, the view's columns
// and the details. A stored model of 3 selects "ZPLII", while null or an unknown number such as 7
// selects "Nenhum".
void TFormLayEtiqZebra::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    const TField *modelo =
        dataSet.Active() ? dataSet.FindField(QStringLiteral("lemodelo")) : nullptr;
    const int indice = modelo && !modelo->IsNull() ? modelo->AsInteger() : 0;
    cbModelo->SetItemIndex(indice >= 0 && indice < cbModelo->Items().Count() ? indice : 0);
    carregaCombos();
    AbreDetalhes();
}

// The model is written here because the row can still be changed before it is posted, and it goes
// in ahead of the base handler, which then sees the final value. An index of -1 is stored as 0.
void TFormLayEtiqZebra::QueryCadastroBeforePost(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("lemodelo"))
        .SetAsInteger(std::max(cbModelo->ItemIndex(), 0));
    TFormBaseCadastro::QueryCadastroBeforePost(dataSet);
}

// Gives the details of a new layout the header's final key. Rows typed while the code was still
// blank carry 0, since a null read as an integer gives 0; if the header is saved as 15, they are
// moved to 15 before being written.
void TFormLayEtiqZebra::LevaDetalhesParaLayout()
{
    const Variant empresa = QueryCadastro->FieldByName(QStringLiteral("leempparcod")).Value();
    const Variant layout = QueryCadastro->FieldByName(QStringLiteral("lecod")).Value();
    for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_}) {
        // The field references are taken once and still work inside the loop, as a field gives the
        // value of whichever row is current.
        TField &campoEmpresa = d->Query->FieldByName(d->CampoEmpresa);
        TField &campoLayout = d->Query->FieldByName(d->CampoLayout);
        d->Query->DisableControls();
        try {
            for (d->Query->First(); !d->Query->Eof(); d->Query->Next()) {
                // Rows that already have the right key are passed over, so they are not marked as
                // changed and cause no needless update.
                if (campoEmpresa.Value() == empresa && campoLayout.Value() == layout)
                    continue;
                d->Query->Edit();
                campoEmpresa.SetValue(empresa);
                campoLayout.SetValue(layout);
                d->Query->Post();
            }
        } catch (...) {
            d->Query->EnableControls();
            throw;
        }
        d->Query->EnableControls();
    }
}

// Saves header and details as a unit. The header is written first, then the details take its key
// if it is new, and then they are written. The caches are committed after the transaction is
// confirmed, so that a failure leaves the changes pending for another attempt.
void TFormLayEtiqZebra::QueryCadastroAfterPost(TDataSet &dataSet)
{
    // Read before ApplyUpdates, since applying may change the row's status and the new layout
    // would no longer be recognised.
    const bool inserido = dataSet.UpdateStatus() == usInserted;
    try {
        TEscopoTransacao transacao(this);
        if (dataSet.UpdatesPending())
            QueryCadastro->ApplyUpdates();
        if (inserido)
            LevaDetalhesParaLayout();
        for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_})
            if (d->Query->UpdatesPending())
                d->Query->ApplyUpdates();
        transacao.Confirmar();
    } catch (const EAbort &) {
        // An abort goes on without a message, and it must be caught ahead of the general handler
        // because EAbort is an Exception too.
        throw;
    } catch (const Exception &e) {
        // Rolled back: the header goes back to edit and the details keep what was typed, so
        // the user corrects it and saves again.
        MostraFalhaGravacao(e);
        Abort();
    }
    // From here the database holds the rows, so the caches forget their pending changes. Doing
    // this inside the transaction would lose them if a later statement failed.
    QueryCadastro->CommitUpdates();
    for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_})
        d->Query->CommitUpdates();
    // Reloads combos and details from what was stored. The base handler is not called here, so the
    // model's AposGravar is called directly, after the whole save has succeeded.
    QueryCadastroAfterScroll(dataSet);
    if (Modelo())
        Modelo()->AposGravar(dataSet);
}

void TFormLayEtiqZebra::QueryCadastroAfterCancel(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterCancel(dataSet);
    // Details typed for the layout given up go with it.
    for (TDetalheLayEtiq *d : {&textos_, &barras_, &caixas_}) {
        // An inactive query has no cache to cancel, so it is tested first. The strip is emptied in
        // both cases, since it may hold text that was not added yet.
        if (d->Query->Active() && d->Query->UpdatesPending())
            d->Query->CancelUpdates();
        LimpaFaixa(*d);
    }
    // Cancelling a new layout can leave another header row current, so the details are read again
    // for that row.
    AbreDetalhes();
}

void TFormLayEtiqZebra::tbExcluirClick(QObject *)
{
    if (!QueryCadastro->Active() || QueryCadastro->IsEmpty())
        return;
    const QString descricao = QueryCadastro->FieldByName(QStringLiteral("ledes")).AsString();
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir o registro: ") + descricao +
                           u'?',
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The layout of the row shown, with its company.
    const Variant chave =
        VarArrayOf({QueryCadastro->FieldByName(QStringLiteral("leempparcod")).Value(),
                    QueryCadastro->FieldByName(QStringLiteral("lecod")).Value()});
    // The layout and its three detail tables are deleted in one transaction, so a failure in one
    // statement undoes the others. The key holds company first and layout second, in the order of
    // :0 and :1 in the four statements.
    try {
        TEscopoTransacao transacao(this);
        ExecutaSQL(QStringLiteral("delete from layetiq where leempparcod =:0 and lecod =:1 "),
                   chave);
        ExecutaSQL(QStringLiteral("delete from layetiq_it where itempparcod =:0 and itlecod =:1 "),
                   chave);
        ExecutaSQL(
            QStringLiteral("delete from layetiq_icb where icbempparcod =:0 and icblecod =:1 "),
            chave);
        ExecutaSQL(
            QStringLiteral("delete from layetiq_icx where icxempparcod =:0 and icxlecod =:1 "),
            chave);
        transacao.Confirmar();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // The query is not reopened after a failure, so the layout stays on screen.
        MostraFalhaGravacao(e);
        return;
    }
    // Reopening reads the header again, and the deleted layout is no longer among the rows.
    QueryCadastro->Close();
    QueryCadastro->Open();
}

// Works for the three strips by testing what each has. Orientation returns to 0, "Normal", while
// the view field goes to no choice, so the next row needs a deliberate pick.
void TFormLayEtiqZebra::LimpaFaixa(TDetalheLayEtiq &d)
{
    if (d.Orientacao)
        d.Orientacao->SetItemIndex(0);
    if (d.CampoView)
        d.CampoView->SetItemIndex(-1);
    for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
        e.Edit->Clear();
    if (d.Numero)
        d.Numero->Clear();
}

// Adds or replaces one detail row from the strip. The key is checked first, blanks get their
// defaults, the numbers are checked, and only then is the query touched. A refusal therefore
// leaves the list as it was.
void TFormLayEtiqZebra::Inclui(TDetalheLayEtiq &d)
{
    const QString chave = d.CampoView ? d.CampoView->Text().trimmed() : d.Numero->Text().trimmed();
    QWidget *controleChave = d.CampoView ? static_cast<QWidget *>(d.CampoView) : d.Numero;
    // For a combo the index is tested along with the text, so that a text without a chosen item is
    // not taken as a key.
    if (chave.isEmpty() || (d.CampoView && d.CampoView->ItemIndex() < 0)) {
        MostraMensagem(d.MensagemSemChave, MENS_ADVERTENCIA);
        controleChave->setFocus();
        return;
    }
    // The defaults are put into the edits themselves, so the check below and the writing further
    // down see the same values. The box number has no default, as it is the key.
    for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
        if (e.Edit->Text().trimmed().isEmpty())
            e.Edit->SetText(e.Padrao);
    // Positions, sizes and codes are whole numbers (the key accepts a comma too).
    QList<TEdit *> numeros;
    // The type given to the column in CriaDetalhe decides this, so the bar code type and the flags
    // are not tested as numbers.
    for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
        if (d.Query->FieldByName(e.Campo).DataType() == ftInteger)
            numeros << e.Edit;
    if (d.Numero)
        numeros << d.Numero;
    // A text such as "1,5", or one too large for an int, stops here with the focus on the edit at
    // fault.
    for (TEdit *e : numeros) {
        bool inteiro = false;
        e->Text().trimmed().toInt(&inteiro);
        if (!inteiro) {
            MostraMensagem(QStringLiteral("Valor inválido para o campo."), MENS_ADVERTENCIA);
            e->SetFocus();
            return;
        }
    }

    TQuery *q = d.Query;
    // The query holds one layout's rows, so the key column alone is enough to find one. A view
    // field or number already in the list is overwritten. Numbers are compared as integers, so
    // "007" finds box 7.
    if (q->Locate(d.CampoChave, d.CampoView ? Variant(chave) : Variant(chave.toInt())))
        q->Edit();
    else
        q->Append();
    try {
        q->FieldByName(d.CampoEmpresa)
            .SetValue(QueryCadastro->FieldByName(QStringLiteral("leempparcod")).Value());
        // For a layout not yet saved the code may be blank and is stored as 0;
        // LevaDetalhesParaLayout corrects it on saving.
        q->FieldByName(d.CampoLayout)
            .SetAsInteger(QueryCadastro->FieldByName(QStringLiteral("lecod")).AsInteger());
        if (d.Orientacao)
            q->FieldByName(d.CampoOrientacao).SetAsInteger(std::max(d.Orientacao->ItemIndex(), 0));
        q->FieldByName(d.CampoChave).SetAsString(chave);
        // The values are set as text for numeric columns too, and the field converts them. The
        // check above makes sure that they can be converted.
        for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
            q->FieldByName(e.Campo).SetAsString(e.Edit->Text().trimmed());
        q->Post();
    } catch (...) {
        // Cancelling takes the query out of edit or insert state before the error is passed on,
        // and the strip keeps what was typed.
        q->Cancel();
        throw;
    }
    LimpaFaixa(d);
    // The focus goes to where the next row starts. For boxes that is the first measure and not the
    // number, which is last in the strip.
    controleChave = d.CampoView ? static_cast<QWidget *>(d.CampoView) : d.Entradas.first().Edit;
    controleChave->setFocus();
}

void TFormLayEtiqZebra::IncluiIT()
{
    Inclui(textos_);
}

void TFormLayEtiqZebra::IncluiICB()
{
    Inclui(barras_);
}

void TFormLayEtiqZebra::IncluiICX()
{
    Inclui(caixas_);
}

// Handles a double click on a detail row by offering to change or delete it. A disabled strip
// means the header is not in edit, so the click is ignored. The row's key is shown in the strip
// before the question, so the user sees which row is meant.
void TFormLayEtiqZebra::EscolheLinha(TDetalheLayEtiq &d)
{
    TQuery *q = d.Query;
    if (!d.Faixa->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    const QString chave = q->FieldByName(d.CampoChave).AsString();
    if (d.CampoView) {
        const int indice = d.CampoView->Items().IndexOf(chave);
        if (indice < 0) // a field the view no longer has still shows what the row holds
            d.CampoView->Items().Add(chave);
        // The index is looked up again because the item may have been added just above. It stays
        // in the list until carregaCombos rebuilds it.
        d.CampoView->SetItemIndex(d.CampoView->Items().IndexOf(chave));
    } else {
        d.Numero->SetText(chave);
    }
    const QString resposta = PerguntaRegistroExistente();
    // This only loads the strip; the change happens when Inclui finds the row again by its key. If
    // another key is chosen before Enter, that key's row is written and this one stays.
    if (resposta == QLatin1String("mrAlterar")) {
        if (d.Orientacao) {
            const int o = q->FieldByName(d.CampoOrientacao).AsInteger();
            // A stored code outside the list, such as 5, is shown as "Normal" and saved as 0 if
            // the row is added again.
            d.Orientacao->SetItemIndex(o >= 0 && o < Orientacoes.size() ? o : 0);
        }
        for (const TDetalheLayEtiq::TEntrada &e : d.Entradas)
            e.Edit->SetText(q->FieldByName(e.Campo).AsString());
        QWidget *primeiro =
            d.Orientacao ? static_cast<QWidget *>(d.Orientacao) : d.Entradas.first().Edit;
        primeiro->setFocus();
    } else if (resposta == QLatin1String("mrExcluir")) {
        // The deletion is cached like other changes: it reaches the database when the header is
        // saved and is undone if the header is cancelled.
        q->Delete();
        LimpaFaixa(d);
    } else {
        LimpaFaixa(d);
    }
}

void TFormLayEtiqZebra::DBGridDocquiDblClick(QObject *)
{
    EscolheLinha(textos_);
}

void TFormLayEtiqZebra::DBGrid1DblClick(QObject *)
{
    EscolheLinha(barras_);
}

void TFormLayEtiqZebra::DBGrid2DblClick(QObject *)
{
    EscolheLinha(caixas_);
}

// Clearing on exit means that a partly typed row does not survive leaving the strip. Moving
// between the controls inside it does not leave the group box, so nothing is lost while filling it
// in.
void TFormLayEtiqZebra::gbTextosExit(QObject *)
{
    LimpaFaixa(textos_);
}

void TFormLayEtiqZebra::gbCobBarrasExit(QObject *)
{
    LimpaFaixa(barras_);
}

void TFormLayEtiqZebra::gbCaixasExit(QObject *)
{
    LimpaFaixa(caixas_);
}
