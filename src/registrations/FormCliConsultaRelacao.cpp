// "Relação", the last consultation page of the client screen: clients chosen by filters, their
// count in the status bar, the list printed with a stored report project or exported to the
// desktop.

#include "registrations/FormCli.h"
#include "registrations/FormCliConsulta.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "registrations/MontagemTela.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TRadioGroup *NovoRadioGroup(QWidget *pai, const char *nome, const char *titulo,
                            std::initializer_list<const char *> itens, int inicial)
{
    auto *grupo = new TRadioGroup(pai);
    grupo->SetName(Txt(nome));
    grupo->SetCaption(Txt(titulo));
    for (const char *item : itens)
        grupo->Items().Add(Txt(item));
    grupo->SetColumns(int(itens.size()));
    grupo->SetItemIndex(inicial);
    return grupo;
}

// The code filters of the list: their edit, their caption and the condition they add.
struct TFiltroCodigo
{
    // A pointer to member, not an edit: the table is constant and exists before any form does, so
    // each use resolves it against the current form with this->*Edit.
    TEdit *TFormCli::*Edit;
    const char *Rotulo;
    // Starts with " and " and ends with "= ", because the parameter marker is appended straight
    // after it and the whole piece follows an existing where clause.
    const char *Condicao;
};

// The order here is the order in which the codes are checked and their parameters numbered; the
// order on screen comes from another table in MontaPaginaRelacao. The supplier filter is not
// listed because it adds a join, which has to come before the where. The "Cobrança" condition
// looks at the clitc row joined with clitcseq = 1, so a client's other collection types do not
// match.
const TFiltroCodigo FiltrosCodigo[] = {
    {&TFormCli::EditFiltroVendedor, "Vendedor", " and Clircaparcod = "},
    {&TFormCli::EditFiltroAV, "Area de Venda", " and Cli_av_codigo = "},
    {&TFormCli::EditFiltroLoc, "Localidade", " and CliLoccod = "},
    {&TFormCli::EditFiltroRota, "Rota", " and LocRotacod = "},
    {&TFormCli::EditFiltroRA, "Ramo Atividade", " and cliracod = "},
    {&TFormCli::EditFiltroLP, "Livro de Preço", " and clilpcod = "},
    {&TFormCli::EditFiltroTC, "Cobrança", " and clitctccod = "},
};

} // namespace

// ---------------------------------------------------------------- page

QWidget *TFormCli::CriaFiltroCodigo(QWidget *pai, const QString &nome, TEdit *&edit, bool lookup,
                                    const QString &chaveSQL)
{
    // The lookup's SQL is found by this key; without one of its own, the edit's name serves, so
    // renaming such an edit also changes which lookup it asks for.
    const QString chave = chaveSQL.isEmpty() ? nome : chaveSQL;
    auto *linha = new QWidget(pai);
    // The edit is a reference to the form's own pointer, so this assignment fills the member the
    // caller passed. The selection later reads the filter through that same member.
    edit = new TEdit(linha);
    edit->SetName(nome);
    edit->setMinimumWidth(70);
    edit->setMaximumWidth(90);
    QList<QWidget *> controles{edit};
    if (lookup) {
        auto *botao = new TSpeedButton(linha);
        // Drops the four letters of "Edit" from the name: "EditFiltroLoc" gives the button
        // "bbFiltroLoc", while the description box below becomes "EditFiltroLocDes". A name with
        // another prefix would be cut in the wrong place.
        botao->SetName(QStringLiteral("bb") + nome.mid(4));
        botao->setText(QStringLiteral("..."));
        auto *descricao = new TEdit(linha);
        descricao->SetName(nome + QStringLiteral("Des"));
        descricao->SetReadOnly(true);
        descricao->SetTabStop(false);
        descricao->SetColor(clInfoBk);
        // Keeps the description box under its edit, as it has no member of its own on the form. A
        // filter built without lookup gets no entry.
        descricoesFiltro_.insert(edit, descricao);
        controles << botao << descricao;
        // The lambda captures the key by value, since it is called after this method has returned
        // and its locals are gone.
        TCriadorLookup::Create(
            edit, {descricao}, botao,
            [chave](QObject *, int tipo, QString &sql) { sql = SQLLookup(chave, tipo); });
    } else {
        TCompCtrl::Cria(edit)->AceitarNumeros();
    }
    QHBoxLayout *layout = LinhaControles(controles);
    layout->setContentsMargins(0, 0, 0, 0);
    // The edit is at most 90 pixels wide, and without a description box beside it the stretch
    // takes up the rest of the row and keeps it at the left.
    if (!lookup)
        layout->addStretch(1);
    linha->setLayout(layout);
    return linha;
}

// Builds the page once: the filters and buttons on one inner tab, the grid on the other. The query
// is created closed and gets its text only in SelecionaRelacao, which reads the choices made here
// by index. Reordering the captions of a radio group therefore changes what it selects unless the
// matching code there changes too.
void TFormCli::MontaPaginaRelacao()
{
    TabRelacao = new TTabSheet(PageControlConsulta);
    TabRelacao->SetName(QStringLiteral("TabRelacao"));
    TabRelacao->SetCaption(QStringLiteral("Relação"));
    auto *raiz = new QVBoxLayout(TabRelacao);
    PageControlRelacao = new TPageControl(TabRelacao);
    PageControlRelacao->SetName(QStringLiteral("PageControlRelacao"));
    TabFiltros = new TTabSheet(PageControlRelacao);
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    TabFiltros->SetCaption(QStringLiteral("Filtros"));
    TabClientes = new TTabSheet(PageControlRelacao);
    TabClientes->SetName(QStringLiteral("TabClientes"));
    TabClientes->SetCaption(QStringLiteral("Clientes"));
    raiz->addWidget(PageControlRelacao);

    auto *filtros = new QGridLayout(TabFiltros);
    int linha = 0;
    // Captures the row counter by reference, so rows added through it and the full-width rows
    // added directly with linha++ share one sequence. The label takes column 0 and the control
    // columns 1 to 3.
    auto adiciona = [&](const char *rotulo, QWidget *controle) {
        filtros->addWidget(new TLabel(Txt(rotulo), TabFiltros), linha, 0);
        filtros->addWidget(controle, linha, 1, 1, 3);
        ++linha;
    };
    // The order of the filters on screen. Each name becomes the edit's object name and, through
    // CriaFiltroCodigo, the base for the names of its button and description.
    const struct
    {
        const char *Rotulo;
        const char *Nome;
        TEdit *TFormCli::*Edit;
    } codigos[] = {{"Vendedor", "EditFiltroVendedor", &TFormCli::EditFiltroVendedor},
                   {"Localidade", "EditFiltroLoc", &TFormCli::EditFiltroLoc},
                   {"Rota", "EditFiltroRota", &TFormCli::EditFiltroRota},
                   {"Cobrança", "EditFiltroTC", &TFormCli::EditFiltroTC},
                   {"Ramo Atividade", "EditFiltroRA", &TFormCli::EditFiltroRA},
                   {"Area de Venda", "EditFiltroAV", &TFormCli::EditFiltroAV},
                   {"Livro de Preço", "EditFiltroLP", &TFormCli::EditFiltroLP},
                   {"Fornecedor", "EditFiltroForn", &TFormCli::EditFiltroForn}};
    // qstrcmp gives 0 for equal texts, so the lookup is asked for on every filter except
    // "EditFiltroLP", which becomes a plain numeric edit.
    for (const auto &c : codigos)
        adiciona(c.Rotulo, CriaFiltroCodigo(TabFiltros, Txt(c.Nome), this->*c.Edit,
                                            qstrcmp(c.Nome, "EditFiltroLP") != 0));

    auto *situacoes = new QWidget(TabFiltros);
    auto *ls = new QHBoxLayout(situacoes);
    ls->setContentsMargins(0, 0, 0, 0);
    RadioGroupSitCli = NovoRadioGroup(situacoes, "RadioGroupSitCli", "Situação Cli.",
                                      {"Ativo", "Inativo", "Todos"}, 2);
    RadioGroupSitParc = NovoRadioGroup(situacoes, "RadioGroupSitParc", "Situação Parc.",
                                       {"Desbloqueado", "Bloqueado", "Todos"}, 0);
    RadioGroupTipoContribuinte = NovoRadioGroup(
        situacoes, "RadioGroupTipoContribuinte", "Tipo de Contribuinte",
        {"Todos", "Contribuinte ICMS", "Simples Nacional", "Somente clientes sem contribuição"}, 0);
    // Replaces the single row of four set by NovoRadioGroup with two columns, as these captions
    // are long.
    RadioGroupTipoContribuinte->SetColumns(2);
    ls->addWidget(RadioGroupSitCli);
    ls->addWidget(RadioGroupSitParc);
    ls->addWidget(RadioGroupTipoContribuinte, 1);
    filtros->addWidget(situacoes, linha++, 0, 1, 4);

    auto *datas = new QWidget(TabFiltros);
    auto *ld = new QHBoxLayout(datas);
    ld->setContentsMargins(0, 0, 0, 0);
    DtCadIni = new TDateTimePicker(datas);
    DtCadIni->SetName(QStringLiteral("DtCadIni"));
    DtCadFim = new TDateTimePicker(datas);
    DtCadFim->SetName(QStringLiteral("DtCadFim"));
    CheckQualquerDataCad = new TCheckBox(datas);
    CheckQualquerDataCad->SetName(QStringLiteral("CheckQualquerDataCad"));
    CheckQualquerDataCad->setText(QStringLiteral("Qualquer Data"));
    // While this is checked the two dates are ignored; the registration period only enters the
    // statement once the user clears it.
    CheckQualquerDataCad->SetChecked(true);
    ld->addWidget(DtCadIni);
    ld->addWidget(new TLabel(QStringLiteral("a"), datas));
    ld->addWidget(DtCadFim);
    ld->addWidget(CheckQualquerDataCad);
    ld->addStretch(1);
    adiciona("Dt. Cadastro", datas);

    auto *cep = new TGroupBox(QStringLiteral("CEP"), TabFiltros);
    cep->SetName(QStringLiteral("GroupBoxCEP"));
    auto *lc = new QHBoxLayout(cep);
    // The three choices stand in the same order as the column array in SelecionaRelacao: 0 is
    // parcep, 1 clicepcob, 2 clicepent.
    RadioGroupCEP = NovoRadioGroup(cep, "RadioGroupCEP", "",
                                   {"CEP de Cadastro", "CEP de Cobrança", "CEP de Entrega"}, 0);
    EditCEP = new TEdit(cep);
    EditCEP->SetName(QStringLiteral("EditCEP"));
    EditCEP->setMaximumWidth(120);
    TCompCtrl::Cria(EditCEP)->AceitarNumeros();
    lc->addWidget(RadioGroupCEP);
    lc->addWidget(EditCEP);
    lc->addStretch(1);
    filtros->addWidget(cep, linha++, 0, 1, 4);

    CheckClientesNovos = new TCheckBox(TabFiltros);
    CheckClientesNovos->SetName(QStringLiteral("CheckClientesNovos"));
    CheckClientesNovos->setText(QStringLiteral(
        "Somente Clientes Novos ( Sem Limite de Crédito, Cobrança ou Plano definidos)"));
    filtros->addWidget(CheckClientesNovos, linha++, 0, 1, 4);

    // The eight choices run parallel to the array of sort columns in SelecionaRelacao, so an entry
    // added or moved here needs the same change there. The start value 1 sorts by pardes.
    RadioGroupOrdenarPor =
        NovoRadioGroup(TabFiltros, "RadioGroupOrdenarPor", "Ordenar por:",
                       {"Cod.Cliente", "Razão", "Fantasia", "Bairro", "Município", "Localidade",
                        "Ramo de Atividade", "CNPJ/CPF"},
                       1);
    RadioGroupOrdenarPor->SetColumns(4);
    filtros->addWidget(RadioGroupOrdenarPor, linha++, 0, 1, 4);

    auto *botoes = new QWidget(TabFiltros);
    auto *lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(0, 0, 0, 0);
    bbSelecionarRel = new TButton(QStringLiteral("&Selecionar"), botoes);
    bbSelecionarRel->SetName(QStringLiteral("bbSelecionarRel"));
    bbImprimirRel = new TButton(QStringLiteral("Imprimir"), botoes);
    bbImprimirRel->SetName(QStringLiteral("bbImprimirRel"));
    RadioGroupModeloImpressao = NovoRadioGroup(botoes, "RadioGroupModeloImpressao",
                                               "Modelo de Impressão", {"Analítico", "Sitético"}, 0);
    bbExportarRel = new TButton(QStringLiteral("Exportar"), botoes);
    bbExportarRel->SetName(QStringLiteral("bbExportarRel"));
    lb->addWidget(bbSelecionarRel);
    lb->addWidget(bbImprimirRel);
    lb->addWidget(RadioGroupModeloImpressao);
    lb->addWidget(bbExportarRel);
    lb->addStretch(1);
    filtros->addWidget(botoes, linha++, 0, 1, 4);
    // After the last linha++ the counter points at the first unused row; giving that row the
    // stretch keeps the filters together at the top.
    filtros->setRowStretch(linha, 1);
    filtros->setColumnStretch(1, 1);
    bbSelecionarRel->OnClick = {this, &TFormCli::btSelecionarRelClick};
    bbImprimirRel->OnClick = {this, &TFormCli::btImprimirRelClick};
    bbExportarRel->OnClick = {this, &TFormCli::btExportarRelClick};

    QRelCli = new TQuery(&dbvux(), this);
    QRelCli->setObjectName(QStringLiteral("QRelCli"));
    DsRelCli = new TDataSource(this);
    DsRelCli->setObjectName(QStringLiteral("DsRelCli"));
    DsRelCli->SetDataSet(QRelCli);
    auto *lcli = new QVBoxLayout(TabClientes);
    DBGridRelCli = new TDBGrid(TabClientes);
    DBGridRelCli->SetName(QStringLiteral("DBGridRelCli"));
    DBGridRelCli->SetDataSource(DsRelCli);
    DBGridRelCli->SetReadOnly(true);
    const char *const moeda = "#,##0.00";
    const char *const data = "dd/mm/yyyy";
    // The field names must match the output columns of the statement in SelecionaRelacao,
    // including its aliases such as reffone1, tipocobranca and limdisp. The references 1 and 2 are
    // the first and last clir rows by clircod, so a client with a single reference shows it twice.
    DefineColunasConsulta(DBGridRelCli, QRelCli,
                          {{"cliparcod", "Cod.Cliente"},
                           {"pardes", "Cliente"},
                           {"parfan", "Fantasia"},
                           {"parfone", "Fone"},
                           {"clicontato", "Contato"},
                           {"clircaparcod", "Vendedor"},
                           {"reffone1", "Ref.Fone 1"},
                           {"refcontato1", "Ref.Contato 1"},
                           {"reffone2", "Ref.Fone 2"},
                           {"refcontato2", "Ref.Contato 2"},
                           {"cliruaent", "Endereço"},
                           {"cliducomp", "Dt.Ult.Compra", data},
                           {"clibaient", "Bairro"},
                           {"clicepent", "CEP"},
                           {"mundes", "Município"},
                           {"munufsigla", "UF"},
                           {"locdes", "Localidade"},
                           {"parcel", "Celular"},
                           {"clilimdvenc", "Venc. Limite", data},
                           {"parcnpjcpf", "CNPJ/CPF"},
                           {"parierg", "Inscr.Estadual"},
                           {"clilim", "Limite", moeda},
                           {"cliracod", "Ramo"},
                           {"rades", "Ramo de Atividade"},
                           {"clibloq", "Bloq."},
                           {"clibloqd", "Dt.Bloqueio", data},
                           {"limdisp", "LimDisp", moeda},
                           {"tipocobranca", "Cob"},
                           {"clipz", "Prazo Máximo"}});
    lcli->addWidget(DBGridRelCli);
}

// ---------------------------------------------------------------- selection

QString TFormCli::MontaFiltroClientesNovos()
{
    // A NULL limit or plan does not pass "not … > 0": such a client is not taken by that
    // branch.
    return QStringLiteral(
        " join (select a.cliparcod as clicod from cli a where a.clibloq = 'N' and not exists "
        "(select 1 from clitc where clitccliparcod = a.cliparcod) union select b.cliparcod from "
        "cli b where b.clibloq = 'N' and b.clilimd is null and not b.clilim > 0 union select "
        "c.cliparcod from cli c where c.clibloq = 'N' and not c.cli_plano_pagamento > 0) clinovo "
        "on clinovo.clicod = cliparcod ");
}

void TFormCli::btSelecionarRelClick(QObject *)
{
    SelecionaRelacao();
}

// Builds the statement from left to right: output columns, joins, where conditions, order. Values
// go in as parameters numbered as they are added, so each marker must be placed in the text in the
// order it was requested. With supplier 12 and route 5, the company is :0, the supplier :1 and the
// route :2. An invalid code returns before the query is touched, leaving the previous list open.
void TFormCli::SelecionaRelacao()
{
    QList<Variant> parametros;
    // Stores the value and returns its marker, numbered by its position in the list: the first
    // value gives ":0". Every call adds a parameter, so the result has to be used in the text
    // exactly once.
    auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":") + QString::number(parametros.size() - 1);
    };
    // Every typed code is a whole number; anything else is said, not sent.
    auto codigo = [](TEdit *edit, const char *rotulo, Variant &valor) {
        const QString texto = edit->Text().trimmed();
        valor = CodigoDigitado(edit);
        // CodigoDigitado gives NULL both for an empty text and for an invalid one, and the text
        // tells them apart. Empty returns true with a NULL value, which the callers take as no
        // filter; "abc" shows the message, moves the focus to the edit and returns false.
        if (!texto.isEmpty() && valor.IsNull()) {
            MostraMensagem(QStringLiteral("Informe um código válido em \"") + Txt(rotulo) +
                               QStringLiteral("\"."),
                           MENS_ADVERTENCIA);
            edit->SetFocus();
            return false;
        }
        return true;
    };

    // The available credit of the current company and the first collection type come with
    // each client in the same statement.
    QString sql =
        QStringLiteral("select r.*, f_calc_clilimdisp(") +
        parametro(Variant(Sessao.CodigoEmpresa)) +
        QStringLiteral(", r.cliparcod) as limdisp from (select distinct cliparcod,pardes,parfan,"
                       "parfone,cliruaent,cliducomp, cast((select clirfone from clir where "
                       "clircliparcod = cliparcod order by clircod limit 1) as varchar(254)) as "
                       "reffone1, cast((select clircontato from clir where clircliparcod = "
                       "cliparcod order by clircod limit 1) as varchar(254)) as refcontato1, "
                       "cast((select clirfone from clir where clircliparcod = cliparcod order by "
                       "clircod desc limit 1) as varchar(254)) as reffone2, cast((select "
                       "clircontato from clir where clircliparcod = cliparcod order by clircod "
                       "desc limit 1) as varchar(254)) as refcontato2, clibaient,clicepent,"
                       "mundes,munufsigla,locdes,parcel,clilimdvenc, parcnpjcpf,parierg,clilim,"
                       "cliracod ,clibloq,clibloqd,cast(rades as varchar(254)) as rades,clipz,"
                       "clicontato,clircaparcod, cast(tctdoc||' - '||tcdes as varchar(50)) as "
                       "tipocobranca from cli join par on parcod = cliparcod left join mun on "
                       "muncod = climuncodent left join loc on loccod = cliloccod left join ra on "
                       "racod = cliracod ");
    Variant fornecedor;
    if (!codigo(EditFiltroForn, "Fornecedor", fornecedor))
        return;
    // An inner join, so only clients with a row for this supplier in the view remain. A client
    // with several such rows still appears once, because the inner select is distinct.
    if (!fornecedor.IsNull())
        sql += QStringLiteral(" join sd.vw_fat on fat_par_cod = cliparcod and fat_forn_cod = ") +
               parametro(fornecedor) + QStringLiteral(" ");
    // Also an inner join, and therefore added before the where. All its branches require clibloq =
    // 'N', so combined with the "Bloqueado" choice below the list comes out empty.
    if (CheckClientesNovos->Checked())
        sql += MontaFiltroClientesNovos();
    // The test on clitcseq belongs to the join, not to the where: a client without a collection
    // type stays in the list with an empty tipocobranca. The "1 = 1" lets every later condition
    // start with " and ", whichever filters are used.
    sql += QStringLiteral(" left join clitc on clitccliparcod = cliparcod and clitcseq = 1 left "
                          "join tc on tccod = clitctccod where 1 = 1 ");
    for (const TFiltroCodigo &f : FiltrosCodigo) {
        Variant valor;
        if (!codigo(this->*f.Edit, f.Rotulo, valor))
            return;
        // An empty filter adds neither text nor parameter, so the numbering has no gaps. With 5 in
        // the locality and no supplier, the piece becomes " and CliLoccod = :1 ".
        if (!valor.IsNull())
            sql += Txt(f.Condicao) + parametro(valor) + QStringLiteral(" ");
    }
    // The cast drops any time of day, so a client registered during the afternoon of the final day
    // is still included. Both ends count, and a start later than the end matches nothing.
    if (!CheckQualquerDataCad->Checked()) {
        // One statement each: the numbers follow the order the values are added in.
        const QString inicio = parametro(Variant(DtCadIni->Date()));
        const QString fim = parametro(Variant(DtCadFim->Date()));
        sql += QStringLiteral(" and (Cast(pardcad as date) between ") + inicio +
               QStringLiteral(" and ") + fim + QStringLiteral(") ");
    }
    if (RadioGroupSitCli->ItemIndex() == 0)
        sql += QStringLiteral(" and parsit = 'A' ");
    else if (RadioGroupSitCli->ItemIndex() == 1)
        sql += QStringLiteral(" and parsit = 'I' ");
    if (RadioGroupSitParc->ItemIndex() == 0)
        sql += QStringLiteral(" and clibloq = 'N' ");
    else if (RadioGroupSitParc->ItemIndex() == 1)
        sql += QStringLiteral(" and clibloq = 'S' ");
    const QString cep = EditCEP->Text().trimmed();
    // The text is searched for anywhere in the chosen column: typing 1300 binds "%1300%". qBound
    // keeps the array index valid even when no radio item is selected, falling back to the first
    // column.
    if (!cep.isEmpty()) {
        static const char *const colunas[] = {"parcep", "clicepcob", "clicepent"};
        // Found as typed: wildcards and quotes are the text's own.
        sql += QStringLiteral(" and ") + Txt(colunas[qBound(0, RadioGroupCEP->ItemIndex(), 2)]) +
               QStringLiteral(" like ") +
               parametro(
                   Variant(QStringLiteral("%") + EscapaCuringasLike(cep) + QStringLiteral("%"))) +
               QStringLiteral(" ");
    }
    switch (RadioGroupTipoContribuinte->ItemIndex()) {
    case 1:
        sql += QStringLiteral(" and clicontricms = 'S' ");
        break;
    case 2:
        sql += QStringLiteral(" and cli_simplesnacional = 'S' ");
        break;
    case 3:
        sql += QStringLiteral(" and clicontricms = 'N' and cli_simplesnacional = 'N' ");
        break;
    default:
        break;
    }
    // These names are used outside the inner select, so each must be one of its output columns.
    static const char *const ordens[] = {"cliparcod", "pardes", "parfan", "clibaient",
                                         "mundes",    "locdes", "rades",  "parcnpjcpf"};
    // Closes the inner select as r, on whose distinct rows the available credit is calculated. The
    // client code as last key gives a fixed order to clients that tie, such as those in the same
    // district.
    sql += QStringLiteral(") r order by ") +
           Txt(ordens[qBound(0, RadioGroupOrdenarPor->ItemIndex(), 7)]) +
           QStringLiteral(", cliparcod");

    // The query is closed before its text is replaced, and the values are set only after the new
    // text, from which its parameters come.
    QRelCli->Close();
    QRelCli->SQL().SetText(sql);
    // Parameters are reached by position. This agrees with the marker numbers because :0, :1 and
    // so on appear in the text in ascending order, once each.
    for (int i = 0; i < parametros.size(); ++i)
        QRelCli->Params()[i].SetValue(parametros.at(i));
    QRelCli->Open();
    TStatusPanel &painel = StatusBar1->Panels()[2];
    painel.SetWidth(200);
    painel.SetText(QStringLiteral(" Qtde de Clientes: ") + QString::number(QRelCli->RecordCount()));
    QRelCli->First();
    PageControlRelacao->SetActivePage(TabClientes);
}

// ---------------------------------------------------------------- print and export

void TFormCli::btImprimirRelClick(QObject *)
{
    // Printing uses the list already selected and never runs the selection itself, unlike the
    // export. The closed case is tested first, so IsEmpty is only asked of an open query.
    if (!QRelCli->Active() || QRelCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nao há o que ser Impresso"), MENS_ADVERTENCIA);
        return;
    }
    // Only index 1 picks the synthetic project; any other value, including no selection, prints
    // the analytic one.
    const QString projeto = RadioGroupModeloImpressao->ItemIndex() == 1
                                ? QStringLiteral("ListaCliSintetico.RAV")
                                : QStringLiteral("ListaCli.RAV");
    try {
        TDMImpressao impressao;
        // The two lists are matched by position: "Vendedor" receives the filter's description and
        // "QtdeClientes" the record count. The description is read at the moment of printing,
        // while the rows are those of the last selection.
        impressao.ExecutarProjetoRave(
            projeto, {QStringLiteral("Vendedor"), QStringLiteral("QtdeClientes")},
            {DescricaoFiltro(EditFiltroVendedor)->Text(), QString::number(QRelCli->RecordCount())});
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// Exports the list already open, even if the filters have changed since; only when none is open
// does it run the selection first, which also brings the clients tab to the front.
void TFormCli::btExportarRelClick(QObject *)
{
    if (!QRelCli->Active())
        SelecionaRelacao();
    // Still closed means the selection stopped at an invalid code. The user has already been told,
    // so nothing more is shown.
    if (!QRelCli->Active())
        return;
    // The name carries the server's date and time down to the second, so exports made at different
    // moments do not share a file name. In the format "MM" is the month and "mm" the minutes. An
    // open but empty list is passed on as well.
    ExportaParaArquivo(
        *QRelCli, QDir(PastaDesktop())
                      .filePath(QStringLiteral("Relacao_de_clientes ") +
                                DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"))));
}
