/*
 * Lists stock in a grid and prints the same filters as a report. Selecionar turns the controls
 * into a filter record through Filtros, SQLSelecao makes the statement from it, and QRelEst shows
 * the rows, which tbExportar then exports. Printing does not go through that query: Relatorio
 * reads the controls when tbImprimir is clicked, so a filter changed after the selection reaches
 * the print but not the grid. The lookups ask RetornaSQLLookup for their SQL, where the lower
 * product levels follow the code typed one level above.
 */
#include "reports/FrmRelEst.h"

#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the form is destroyed, which is why the destructor can
// stay defaulted.
QPointer<TFrmRelEst> FrmRelEst;

namespace {

// The department-tree levels restricted by the parent's typed code (any row without one).
QString NivelRelEst(const char *base, const char *entao, const QString &pai, const char *ordem)
{
    // `base` must already have its "where", since the restriction is added with "and". With 12 in
    // the parent the text becomes "case when '12' <> '' then cast(secpdeppcod as varchar(20)) =
    // '12' else true end"; with an empty parent the test fails and "else true" lets each row
    // through. Quotes are taken out of the typed code so that it cannot end the literal early. The
    // ":0" in `base` is left for the lookup's own value.
    return QStringList{QString::fromUtf8(base),
                       QStringLiteral("and case when :pai <> ''"),
                       QString::fromUtf8(entao) + QStringLiteral(" :pai"),
                       QStringLiteral("else true"),
                       QStringLiteral("end"),
                       QString::fromUtf8(ordem)}
        .join(QLatin1Char('\n'))
        .replace(QStringLiteral(":pai"),
                 QLatin1Char('\'') + QString(pai).remove(QLatin1Char('\'')) + QLatin1Char('\''));
}

} // namespace

TFrmRelEst::TFrmRelEst(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FrmRelEst"),
                    QStringLiteral("Imprimir Relatório de Estoque"), 1000, 660)
{
    QRelEst = CriaConsulta(this, "QRelEst");
    DSRelEst = FonteConsulta(this, QRelEst, "DSRelEst");
    FechaAoSair({QRelEst});

    BarraConsulta({{&ToolButton1, "ToolButton1", "&Selecionar"},
                   {&tbExportar, "tbExportar", "Exportar"},
                   {&tbImprimir, "tbImprimir", "&Imprimir"}});
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    BarraTopoConsulta(Banner);

    auto *filtros = new TGroupBox(Cliente());
    filtros->SetName(QStringLiteral("GroupBox1"));
    filtros->SetCaption(QStringLiteral("Filtros"));
    auto *g = new QGridLayout(filtros);
    TLinhasFiltro linhas(filtros, g);
    EditEmp = linhas.Lookup(QStringLiteral("Empresa"), "EditEmp", &EditEmpDes, "EditEmpDes", 1);
    EditForn =
        linhas.Lookup(QStringLiteral("Fornecedor"), "EditForn", &editFornDes, "editFornDes", 1);
    EditProCod =
        linhas.Lookup(QStringLiteral("Produto"), "EditProCod", &EditProDes, "EditProDes", 1);
    EditRelDepCod = linhas.Lookup(QStringLiteral("Departamento"), "EditRelDepCod", &EditRelDepDes,
                                  "EditRelDepDes", 1);
    EditRelSecpCod = linhas.Lookup(QStringLiteral("Seção"), "EditRelSecpCod", &EditRelSecpDes,
                                   "EditRelSecpDes", 1);
    EditRelCatCod = linhas.Lookup(QStringLiteral("Categoria"), "EditRelCatCod", &EditRelCatDes,
                                  "EditRelCatDes", 1);
    EditRelScatCod = linhas.Lookup(QStringLiteral("SubCategoria"), "EditRelScatCod",
                                   &EditRelScatDes, "EditRelScatDes", 1);
    EditMarcasCod = linhas.Lookup(QStringLiteral("Marcas"), "EditMarcasCod", &EditMarcasDes,
                                  "EditMarcasDes", 1);
    EditFam = linhas.Lookup(QStringLiteral("Família"), "EditFam", &EditFamDes, "EditFamDes", 1);
    // Counts the rows of the right-hand filter column on its own, apart from the lookups on the
    // left. Each call of `combo` takes the next row, so the order of the calls is the order on the
    // screen.
    int linha = 0;
    const auto combo = [&](const char *rotulo, const char *nome, const QStringList &itens) {
        linhas.Rotulo(QString::fromUtf8(rotulo), linha, 4);
        TComboBox *c = ComboConsulta(filtros, nome, itens);
        g->addWidget(c, linha++, 5);
        return c;
    };
    // The position of an item is what Filtros and Relatorio pass on, not its text. "Estoque
    // zerado" goes out as 2, so a new item put before it would change the meaning of the number
    // for both the query and the report. The same holds for the combos below.
    ComboQtde = combo("Qtde.:", "ComboQtde",
                      {QStringLiteral("Todos"), QStringLiteral("Estoque positivo"),
                       QStringLiteral("Estoque zerado ")});
    ComboBox1 =
        combo("Estoque mínimo", "ComboBox1",
              {QStringLiteral("Todos"), QStringLiteral("Qtde > Estoque mínimo"),
               QStringLiteral("Qtde = Estoque mínimo"), QStringLiteral("Qtde < Estoque mínimo")});
    cbSituacao =
        combo("Situação", "cbSituacao",
              {QStringLiteral("Todos"), QStringLiteral("Bloqueados"), QStringLiteral("Avariados")});
    ComboOrdem = combo("Ordenar por:", "ComboOrdem",
                       {QStringLiteral("Codigo"), QStringLiteral("Descrição"),
                        QStringLiteral("Referência"), QStringLiteral("Qtde")});
    // Starts on "Descrição", the second item, counted from 0.
    ComboOrdem->SetItemIndex(1);
    ComboUve = combo(
        "Embalagem", "ComboUve",
        {QStringLiteral("Todas"), QStringLiteral("Principal"), QStringLiteral("Alternativa")});
    CheckDispVen =
        CheckConsulta(filtros, "CheckDispVen", QStringLiteral("Apenas disponíveis p/ Venda"), true);
    g->addWidget(CheckDispVen, linha++, 5);
    // Created checked, then hidden and left out of the layout, so the user has no control to
    // switch the striping off; the drawing handler still reads it.
    cbZebrar = CheckConsulta(filtros, "cbZebrar", QStringLiteral("Zebrar"), true);
    cbZebrar->hide();
    g->setColumnStretch(3, 1);
    Coluna()->addWidget(filtros);

    DBGrid1 = GradeConsulta(Cliente(), "DBGrid1", DSRelEst,
                            {{"estprocod", "Código", 67},
                             {"proref", "Ref", 79},
                             {"prodes", "Descrição", 257},
                             {"uvedes", "Embalagem", 150},
                             {"estqtdecont", "Qtde. Cont.", 0},
                             {"estqtde", "Qtde", 81},
                             {"qtdedisp", "Qtde. Disp.", 0},
                             {"estqtdemin", "Qtde Mín.", 0}});
    Coluna()->addWidget(DBGrid1, 1);
    auto *rodape = new TPanel(Cliente());
    rodape->SetName(QStringLiteral("Panel1"));
    contadorRegistro = new TLabel(QStringLiteral("Nº registros: "), rodape);
    contadorRegistro->SetName(QStringLiteral("contadorRegistro"));
    (new QVBoxLayout(rodape))->addWidget(contadorRegistro);
    Coluna()->addWidget(rodape);

    // Even rows in the zebra colour, the selected one as the grid draws it.
    DBGrid1->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int coluna, TColumn *c, TGridDrawState estado) {
            // The painted row's record number, counted from 1.
            const int registro = DBGrid1->rowAt(r.center().y()) + 1;
            // Returning leaves the cell as the grid draws it. The first row has rowAt 0 and
            // registro 1, which is odd and stays plain; the second has registro 2 and is painted.
            if (!cbZebrar->Checked() || (estado & gdSelected) || registro % 2 != 0)
                return;
            // The fill has to come before the default drawing, or it would cover the cell's text.
            DBGrid1->Canvas().Brush().SetColor(TColor(0x0099CCCC));
            DBGrid1->Canvas().FillRect(r);
            DBGrid1->DefaultDrawColumnCell(r, coluna, c, estado);
        }};

    // Passed as a callback and not as fixed text, because the SQL of section, category and
    // subcategory depends on the parent code typed at the time of the search.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // Needed only while the constructor runs, to find the lookups of the product levels again when
    // they are linked below.
    QHash<TEdit *, TCriadorLookup *> lookups;
    for (auto [codigo, descricao] :
         std::initializer_list<std::pair<TEdit *, TEdit *>>{{EditEmp, EditEmpDes},
                                                            {EditForn, editFornDes},
                                                            {EditProCod, EditProDes},
                                                            {EditRelDepCod, EditRelDepDes},
                                                            {EditRelSecpCod, EditRelSecpDes},
                                                            {EditRelCatCod, EditRelCatDes},
                                                            {EditRelScatCod, EditRelScatDes},
                                                            {EditMarcasCod, EditMarcasDes},
                                                            {EditFam, EditFamDes}})
        lookups[codigo] =
            TCriadorLookup::Create(codigo, {descricao}, BotaoLookup(filtros, codigo), sql);
    // Each level names just the next one, giving the chain department, section, category,
    // subcategory. These are the same parents whose codes RetornaSQLLookup reads, so a change to
    // one side needs the same change on the other.
    lookups[EditRelDepCod]->DefinirDependentes({EditRelSecpCod});
    lookups[EditRelSecpCod]->DefinirDependentes({EditRelCatCod});
    lookups[EditRelCatCod]->DefinirDependentes({EditRelScatCod});

    // Active is tested first, so that IsEmpty is asked only of an open query.
    const auto comLinhas = [this] {
        const bool linhas = QRelEst->Active() && !QRelEst->IsEmpty();
        tbExportar->SetEnabled(linhas);
        tbImprimir->SetEnabled(linhas);
    };
    // The query has not been opened yet, so this first call disables export and print.
    comLinhas();
    // The handler outlives the constructor, so it holds its own copy of `comLinhas`; a reference
    // to the local would dangle. Running after each opening, it also disables the buttons again
    // when a new selection brings no rows.
    QRelEst->AfterOpen = {this, [comLinhas](TDataSet &) { comLinhas(); }};
    ToolButton1->OnClick = [this](QObject *) { Selecionar(); };
    tbExportar->OnClick = [this](QObject *) { ExportaSelecao(QRelEst, NomeExportacao()); };
    tbImprimir->OnClick = [this](QObject *) { Relatorio().Gerar(frVisualizar); };
    tbSair->OnClick = [this](QObject *) { Close(); };
}

TFrmRelEst::~TFrmRelEst() = default;

void TFrmRelEst::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    // Each show puts the session's company back, replacing a code typed earlier, while the other
    // filters keep their contents. The name is written along with the code so that the two edits
    // agree.
    EditEmp->SetText(QString::number(Sessao.CodigoEmpresa));
    EditEmpDes->SetText(RetornaNomeEmpresa());
}

void TFrmRelEst::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The key goes first to the shared routine, which receives the base handling as a callback.
    // That callback calls TFormBase directly and so skips TFormConsulta's version; `key` is
    // captured by reference, so a change made to it beforehand is seen there.
    TrataTeclasCadastro(nullptr, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFrmRelEst::RetornaSQLLookup(QObject *s, int tipo, QString &sql) const
{
    // A sender that matches none of the fields below leaves the text empty.
    sql.clear();
    // A search can start from the edit or from its button, so either one identifies the field. The
    // const_cast is there because this method sees the edits as const while BotaoLookup takes a
    // plain pointer.
    const auto e = [s](const TEdit *edit) {
        return s == edit || s == BotaoLookup(edit->parentWidget(), const_cast<TEdit *>(edit));
    };
    // With `tipo` 1 the ":0" stands for a code and the statement returns its description;
    // otherwise it stands for a "like" pattern and the statement lists matching rows. fromUtf8
    // keeps the accents of aliases such as "Descrição".
    const auto par = [&](const char *codigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? codigo : listagem);
    };
    // The inner joins decide what can be found. A product with two rows in uve is listed once for
    // each package, and one without any is not found. A family needs at least one product, and
    // "distinct" keeps it from repeating for each of them. The three lower product levels go
    // through NivelRelEst, so with no department typed the section list covers all departments.
    if (e(EditEmp))
        par("select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0",
            "select parcod as Código, pardes as Descrição from emp join par on parcod = "
            "empparcod where cast(pardes as varchar(254)) like :0 order by pardes");
    else if (e(EditForn))
        par("Select pardes as Fornecedor from par join forn on parcod = :0 and parcod = "
            "forparcod Order By pardes",
            "Select parcod as Código,pardes as Fornecedor,parfan as Fantasia,parcnpjcpf as CNPJ "
            "from par join forn on pardes like :0 and parcod = forparcod Order By pardes");
    else if (e(EditProCod))
        par("select prodes as Descrição from pro join uve on procod = uveprocod where procod =:0",
            "select procod as Código, prodes as Descrição, uvedes as Embalagem from pro join uve "
            "on procod = uveprocod where cast(prodes as varchar(254)) like :0 order by prodes");
    else if (e(EditRelDepCod))
        par("select deppdes from depp where deppcod=:0 order by deppdes",
            "select deppcod as Codigo,deppdes as Descrição from depp where deppdes like :0 order "
            "by deppdes");
    else if (e(EditRelSecpCod))
        sql = tipo == 1
                  ? NivelRelEst("select secpdes from secp where secpcod=:0",
                                "then cast(secpdeppcod as varchar(20)) =", EditRelDepCod->Text(),
                                "order by secpdes")
                  : NivelRelEst("select secpcod as Codigo, secpdes as Descrição from secp "
                                "where secpdes like :0",
                                "then cast(secpdeppcod as varchar(20)) =", EditRelDepCod->Text(),
                                "order by secpdes");
    else if (e(EditRelCatCod))
        sql = tipo == 1
                  ? NivelRelEst("select catdes from cat where catcod = :0",
                                "then cast(catsecpcod as varchar(20)) =", EditRelSecpCod->Text(),
                                "order by catdes")
                  : NivelRelEst("select catcod as Codigo, catdes as Descrição from cat "
                                "where catdes like :0",
                                "then cast(catsecpcod as varchar(20)) =", EditRelSecpCod->Text(),
                                "order by catdes");
    else if (e(EditRelScatCod))
        sql = tipo == 1
                  ? NivelRelEst("select scatdes from scat where scatcod=:0",
                                "then cast(scatcatcod as varchar(20)) =", EditRelCatCod->Text(),
                                "order by scatdes")
                  : NivelRelEst("select scatcod as Codigo, scatdes as Descrição from scat "
                                "where scatdes like :0",
                                "then cast(scatcatcod as varchar(20)) =", EditRelCatCod->Text(),
                                "order by scatdes");
    else if (e(EditMarcasCod))
        par("select marcasdes from marcas where marcascod=:0",
            "select marcascod,marcasdes from marcas where marcasdes like :0 order by marcasdes");
    else if (e(EditFam))
        par("select distinct famdes as Descrição from fam join pro on famcod = profamcod where "
            "famcod =:0",
            "select distinct famcod as CodFam,famdes as Descrição from fam join pro on famcod = "
            "profamcod where cast(famdes as varchar(40)) like :0 order by famdes");
}

TFiltrosRelacaoEstoque TFrmRelEst::Filtros() const
{
    // An empty or blank edit gives nullopt, meaning no filter, which is different from a filter on
    // code 0. An Exception raised by the conversion passes through SQLSelecao and is caught in
    // Selecionar.
    const auto codigo = [](const TEdit *e) -> std::optional<qint64> {
        const QString t = e->Text().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        return CodigoLongoFiltroConsulta(t);
    };
    TFiltrosRelacaoEstoque f;
    f.Empresa = codigo(EditEmp);
    f.Produto = codigo(EditProCod);
    f.Fornecedor = codigo(EditForn);
    f.Departamento = codigo(EditRelDepCod);
    f.Secao = codigo(EditRelSecpCod);
    f.Categoria = codigo(EditRelCatCod);
    f.Subcategoria = codigo(EditRelScatCod);
    f.Marca = codigo(EditMarcasCod);
    f.Familia = codigo(EditFam);
    // The combos go as bare positions, so SelecaoRelacaoEstoque, CondicoesRelacaoEstoque and
    // OrdemRelacaoEstoque depend on the item order set in the constructor.
    f.Qtde = ComboQtde->ItemIndex();
    f.EstoqueMinimo = ComboBox1->ItemIndex();
    f.DisponivelVenda = CheckDispVen->Checked();
    f.Situacao = cbSituacao->ItemIndex();
    f.Embalagem = ComboUve->ItemIndex();
    f.Ordem = ComboOrdem->ItemIndex();
    return f;
}

TSQLParametrizado TFrmRelEst::SQLSelecao() const
{
    TSQLParametrizado sql;
    const TFiltrosRelacaoEstoque f = Filtros();
    // The supplier takes part in the select itself and so gets its own parameter, registered only
    // when a code was given. Without one an empty string is passed and the optional is not
    // dereferenced.
    sql.Add(SelecaoRelacaoEstoque(
        f,
        f.Fornecedor ? sql.Parametro(QStringLiteral("forn"), Variant(*f.Fornecedor)) : QString()));
    // Always true, so each condition can be added with "and" and the statement stays valid when
    // there are none.
    sql.Add(QStringLiteral("where 1=1"));
    // Numbers the parameters as the callback is asked for them: two values become p0 and p1. The
    // "p" prefix keeps them apart from "forn".
    int n = 0;
    for (const QString &c : CondicoesRelacaoEstoque(
             f, [&](const Variant &v) { return sql.Parametro(QStringLiteral("p%1").arg(n++), v); }))
        sql.Add(QStringLiteral("and ") + c);
    sql.Add(QStringLiteral("order by ") + OrdemRelacaoEstoque(f.Ordem));
    return sql;
}

bool TFrmRelEst::Selecionar()
{
    TSQLParametrizado sql;
    // Only the building of the statement is guarded. If it raises an Exception, the message is
    // shown and the method returns false with the previous rows and count still on the screen. An
    // error on opening the query is not caught here and goes on to the caller.
    try {
        sql = SQLSelecao();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    AbreSelecao(*QRelEst, sql);
    // Read after the opening, so that the count belongs to the rows now in the grid.
    contadorRegistro->SetCaption(QStringLiteral("Nº registros: ") +
                                 QString::number(QRelEst->RecordCount()));
    return true;
}

TRelatorioVisualizador TFrmRelEst::Relatorio() const
{
    // The "P_" names are the contract with the report and must match the parameters it reads.
    // Codes go as trimmed text without the conversion made in Filtros, and an empty edit is sent
    // as an empty string instead of being left out.
    TRelatorioVisualizador r(QStringLiteral("ov_relacao_estoque"));
    for (auto [nome, edit] :
         std::initializer_list<std::pair<const char *, TEdit *>>{{"P_EMP", EditEmp},
                                                                 {"P_PRO", EditProCod},
                                                                 {"P_FORN", EditForn},
                                                                 {"P_DEPP", EditRelDepCod},
                                                                 {"P_SECP", EditRelSecpCod},
                                                                 {"P_CAT", EditRelCatCod},
                                                                 {"P_SCAT", EditRelScatCod},
                                                                 {"P_MARCA", EditMarcasCod},
                                                                 {"P_FAM", EditFam}})
        r.AdicionarParametro(QString::fromLatin1(nome), edit->Text().trimmed());
    // These cover the same choices as Filtros. A filter added in one of the two methods has to be
    // added in the other, or the grid and the print will show different rows.
    r.AdicionarParametroInteiro(QStringLiteral("P_QTDE"), ComboQtde->ItemIndex());
    r.AdicionarParametroInteiro(QStringLiteral("P_ESTMIN"), ComboBox1->ItemIndex());
    r.AdicionarParametro(QStringLiteral("P_DISPVENDA"),
                         CheckDispVen->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    r.AdicionarParametroInteiro(QStringLiteral("P_ORDEM"), ComboOrdem->ItemIndex());
    r.AdicionarParametroInteiro(QStringLiteral("P_SIT"), cbSituacao->ItemIndex());
    r.AdicionarParametroInteiro(QStringLiteral("P_UVE"), ComboUve->ItemIndex());
    return r;
}

QString TFrmRelEst::NomeExportacao() const
{
    // Worked out at each click on tbExportar, as no name is kept between exports.
    return ArquivoNaAreaDeTrabalho(QStringLiteral("RelatorioDeEstoque "));
}
