/*
 * Runs the gate screen as a two-page wizard: the first page picks the kind of trip, a loading or
 * an occurrence, and the second records its exit, its entry, or the undoing of them. The choice is
 * kept in origem_, which decides the code field, queries and messages used afterwards. Choosing a
 * code fills the information fields and the hidden gate record code; PreparaEventos then reads
 * that record and enables only the events it still allows. The three event buttons end in Executa,
 * which validates, hands the work to TServicoPortaria and returns to the first page on success.
 */
#include "transport/gate/FormPortaria.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/WizardPageControl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "transport/gate/ServicoPortaria.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The guarded pointer turns null by itself when the form is deleted, so it can be tested before
// use.
QPointer<TFormPortaria> FormPortaria;

namespace {

// The session's company as the connection knows it (set at login on the database session).
const char *const EmpresaSessao = "nullif(current_setting('orvalek.empresa', true), '')::integer";

// The loading by code in three parts: the loading still to leave or to return (car_base); the
// attended items of its orders with their packaging (mov: value, orders, gross weight, volume;
// the value of each order counted once); its latest gate record (prt). No row for a loading
// without an attended item.
QString SQLCarregamentoPorCodigo()
{
    // Two orders of rows matter here. The having clause leaves mov empty when there are no items,
    // and the cross join then drops the loading; prt is an aggregate without grouping, so it gives
    // one row even with no gate record, and Cod_Portaria becomes 0. Example: one order worth 500
    // with 3 units of weight 2 and 5 units of weight 1 appears twice in itens, yet yields valorate
    // 500, qtdepv 1 and pesob 3*2 + 5*1 = 11. A loading with both gate times filled is not found.
    return QStringLiteral(
               "with car_base as (select c.carcod, c.carempparcod, c.carnum, c.carcadhorario, "
               "c.carsta, c.carveicod, c.carmotparcod from car c where c.carempparcod = %1 and "
               "c.carcod = :0 and (c.carportariaentradahorariolan is null or "
               "c.carportariasaidahorariolan is null)), "
               "itens as (select p.pvcod, p.pvvltotalatecar, i.pviqtdeatecar, u.uvepesobruto, "
               "u.uvevolume from car_base b join pv p on p.pvcarcod = b.carcod and "
               "p.pvempparcod = b.carempparcod join pvi i on i.pvipvempparcod = p.pvempparcod "
               "and i.pvipvcod = p.pvcod join uve u on u.uvecod = i.pviuvecod where "
               "i.pviqtdeatecar > 0), "
               "mov as (select (select coalesce(sum(v.pvvltotalatecar), 0) from (select "
               "distinct pvcod, pvvltotalatecar from itens) v) as valorate, count(distinct "
               "pvcod) as qtdepv, coalesce(sum(uvepesobruto * pviqtdeatecar), 0) as pesob, "
               "coalesce(sum(uvevolume * pviqtdeatecar), 0) as vol from itens having count(*) "
               "> 0), "
               "prt as (select max(t.portcod) as portcod from portaria t join car_base b on "
               "t.portcarcod = b.carcod and t.portempparcod = b.carempparcod where "
               "t.porttipooper = 'C') "
               "select b.carnum as Numero, to_char(b.carcadhorario, 'DD/MM/YYYY') as Data, "
               "m.valorate, b.carveicod as Cod_Vei, v.veides as Veiculo, b.carmotparcod as "
               "Cod_Mot, pm.pardes as Motorista, b.carsta as Status, m.qtdepv, m.pesob, m.vol, "
               "coalesce(prt.portcod, 0) as Cod_Portaria from car_base b cross join mov m cross "
               "join prt left join vei v on v.veicod = b.carveicod left join par pm on pm.parcod "
               "= b.carmotparcod")
        .arg(QLatin1String(EmpresaSessao));
}

QString SQLListaCarregamentos()
{
    // Applies the same conditions as SQLCarregamentoPorCodigo, so a loading offered in the list
    // can also be read by its code; change both together. Using exists rather than a join keeps
    // one row per loading, however many items it has. The code is cast to text because :0 is a
    // like pattern.
    return QStringLiteral(
               "select c.carcod as Codigo, c.carnum as NumCarreg, to_char(c.carcadhorario, "
               "'DD/MM/YYYY') as Data, c.carsta as Status, c.carveicod as Cod_Veiculo, v.veides "
               "as Veiculo, c.carmotparcod as Motorista, pm.pardes as Nome from car c left join "
               "vei v on v.veicod = c.carveicod left join par pm on pm.parcod = c.carmotparcod "
               "where c.carempparcod = %1 and (c.carportariaentradahorariolan is null or "
               "c.carportariasaidahorariolan is null) and exists (select 1 from pv p join pvi i "
               "on i.pvipvempparcod = p.pvempparcod and i.pvipvcod = p.pvcod join uve u on "
               "u.uvecod = i.pviuvecod where p.pvcarcod = c.carcod and p.pvempparcod = "
               "c.carempparcod and i.pviqtdeatecar > 0) and cast(c.carcod as varchar) like :0 "
               "order by c.carcod desc")
        .arg(QLatin1String(EmpresaSessao));
}

QString ColunasOcorrencia()
{
    // Shared by the two occurrence queries, so the search by code and the list show the same data.
    // It ends after the joins, with a trailing space, and each caller appends its own where
    // clause. The left joins keep an occurrence that lacks a vehicle, driver, service or gate
    // record; in the last case Cod_Portaria is 0 and Dt_Saida is null, which the screen treats as
    // a trip that has not left.
    return QStringLiteral(
        "o.portocorrdes as Descricao, o.portocorrveicod as Cod_Vei, v.veides as Veiculo, "
        "o.portocorrmotparcod as Cod_Motorista, pm.pardes as Nome_Motorista, "
        "o.portocorrservportcod as Cod_Servico, s.servportdes as Descricao_Servico, "
        "s.servportvl as Valor_Servico, o.portocorrempparcod as Cod_Empresa, pe.pardes as "
        "Nome_Empresa, coalesce(t.portcod, 0) as Cod_Portaria, to_char(t.portsaidahorario, "
        "'DD/MM/YYYY HH24:MI') as Dt_Saida from portariaocorr o left join vei v on v.veicod = "
        "o.portocorrveicod left join par pm on pm.parcod = o.portocorrmotparcod left join "
        "servicoportaria s on s.servportcod = o.portocorrservportcod left join par pe on "
        "pe.parcod = o.portocorrempparcod left join portaria t on t.portportocorrcod = "
        "o.portocorrcod and t.porttipooper = 'S' ");
}

QString SQLOcorrenciaPorCodigo()
{
    // The company condition keeps a code that belongs to another company from being found. The
    // company expression is put into the text as SQL, while the code itself is bound as :0.
    return QStringLiteral("select ") + ColunasOcorrencia() +
           QStringLiteral("where o.portocorrempparcod = %1 and o.portocorrcod = :0")
               .arg(QLatin1String(EmpresaSessao));
}

QString SQLListaOcorrencias()
{
    // The list needs the code as its first column so that a row can be chosen; the search by code
    // already has it and leaves it out.
    return QStringLiteral("select o.portocorrcod as Codigo, ") + ColunasOcorrencia() +
           QStringLiteral("where o.portocorrempparcod = %1 and cast(o.portocorrcod as varchar) "
                          "like :0 order by o.portocorrcod")
               .arg(QLatin1String(EmpresaSessao));
}

TEdit *Informacao(QWidget *pai, const char *nome)
{
    TEdit *e = CriaEditDescricao(pai, QString::fromLatin1(nome));
    return e;
}

QDateTime Momento(const TDateTimePicker *data, const TDateTimePicker *hora)
{
    // Joins the date of one picker with the hour and minute of the other and drops the seconds:
    // 10/05 in the first and 14:35:48 in the second give 10/05 14:35:00. The date held by the time
    // picker is ignored.
    return QDateTime(data->Date(), QTime(hora->Time().hour(), hora->Time().minute()));
}

} // namespace

// Builds both pages in code, then connects the buttons, and only at the end creates the wizard and
// clears the screen. Object names are part of the logic, not decoration: RetornaSQL picks its
// query from the sender's name, so renaming a code field can change what it searches.
TFormPortaria::TFormPortaria(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPortaria"));
    SetCaption(QStringLiteral("Portaria"));
    SetKeyPreview(true);
    resize(820, 600);
    StatusBar1->SetVisible(false);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("PORTARIA [v26.07.23.01]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(54); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabSheetTipoViagem = PageControl1->AddPage(QStringLiteral("Tipo de Viagem"));
    TabSheetPortaria = PageControl1->AddPage(QStringLiteral("Portaria"));

    {
        auto *h = new QHBoxLayout(TabSheetTipoViagem);
        BtnCarregamento = new TButton(QStringLiteral("Carregamento"), TabSheetTipoViagem);
        BtnCarregamento->SetName(QStringLiteral("BtnCarregamento"));
        BtnServico = new TButton(QStringLiteral("Serviço"), TabSheetTipoViagem);
        BtnServico->SetName(QStringLiteral("BtnServico"));
        for (TButton *b : {BtnCarregamento, BtnServico}) {
            b->setMinimumSize(200, 80);
            h->addWidget(b);
        }
    }

    QWidget *p = TabSheetPortaria;
    auto *v = new QVBoxLayout(p);
    const TSQLLookupEvent sql = &TFormPortaria::RetornaSQL;
    // Puts a label in column c and its control in column c + 1, so two pairs on one row start at
    // columns 0 and 2.
    auto linha = [](QGridLayout *g, int l, int c, const QString &rotulo, QWidget *w, QWidget *pai) {
        g->addWidget(new TLabel(rotulo, pai), l, c);
        g->addWidget(w, l, c + 1);
    };
    // Hidden holder of the gate record's code, filled by the queries of both origins. It belongs
    // to the page and not to a group box, so LimpaTela has to clear it separately. PreparaEventos
    // reads the record through it, and an entry or undo passes it to the service.
    EditCodPortaria = new TEdit(p);
    EditCodPortaria->SetName(QStringLiteral("EditCodPortaria"));
    EditCodPortaria->setVisible(false);
    {
        GroupBoxCarregamento = new TGroupBox(QStringLiteral("Informações Carregamento"), p);
        GroupBoxCarregamento->SetName(QStringLiteral("GroupBoxCarregamento"));
        QWidget *gb = GroupBoxCarregamento;
        auto *g = new QGridLayout(gb);
        EditCarCod = new TEdit(gb);
        EditCarCod->SetName(QStringLiteral("EditCarCod"));
        EditCarCod->setMaximumWidth(90);
        bbCarregamento = NovoBotaoLista(gb, "bbCarregamento", QStringLiteral("Carregamentos"));
        bbCarregamento->SetEnabled(true);
        EditCarNumero = Informacao(gb, "EditCarNumero");
        EditCarData = Informacao(gb, "EditCarData");
        EditCarValor = Informacao(gb, "EditCarValor");
        EditCarStatus = Informacao(gb, "EditCarStatus");
        EditCarQtdePedidos = Informacao(gb, "EditCarQtdePedidos");
        EditCarPeso = Informacao(gb, "EditCarPeso");
        EditCarVolume = Informacao(gb, "EditCarVolume");
        EditCarMotCod = Informacao(gb, "EditCarMotCod");
        EditCarMotNome = Informacao(gb, "EditCarMotNome");
        EditCarVeiCod = Informacao(gb, "EditCarVeiCod");
        EditCarVeiNome = Informacao(gb, "EditCarVeiNome");
        g->addWidget(new TLabel(QStringLiteral("Código"), gb), 0, 0);
        g->addLayout(LinhaControles({EditCarCod, bbCarregamento}), 0, 1);
        linha(g, 0, 2, QStringLiteral("Número"), EditCarNumero, gb);
        linha(g, 1, 0, QStringLiteral("Data"), EditCarData, gb);
        linha(g, 1, 2, QStringLiteral("Valor"), EditCarValor, gb);
        linha(g, 2, 0, QStringLiteral("Status"), EditCarStatus, gb);
        linha(g, 2, 2, QStringLiteral("Qtde Pedidos"), EditCarQtdePedidos, gb);
        linha(g, 3, 0, QStringLiteral("Peso"), EditCarPeso, gb);
        linha(g, 3, 2, QStringLiteral("Volume"), EditCarVolume, gb);
        g->addWidget(new TLabel(QStringLiteral("Motorista"), gb), 4, 0);
        // Spans three columns, 1 to 3, so the code and the name share the width of the row.
        g->addLayout(LinhaControles({EditCarMotCod, EditCarMotNome}), 4, 1, 1, 3);
        g->addWidget(new TLabel(QStringLiteral("Veículo"), gb), 5, 0);
        g->addLayout(LinhaControles({EditCarVeiCod, EditCarVeiNome}), 5, 1, 1, 3);
        EditCarMotCod->setMaximumWidth(90);
        EditCarVeiCod->setMaximumWidth(90);
        // The controls follow the column order of SQLCarregamentoPorCodigo, from Numero to
        // Cod_Portaria, and PreencheInformacoes repeats the same list. Adding or moving a column
        // means changing the query and both lists together, or values land in the wrong fields.
        TCriadorLookup::Create(EditCarCod,
                               {EditCarNumero, EditCarData, EditCarValor, EditCarVeiCod,
                                EditCarVeiNome, EditCarMotCod, EditCarMotNome, EditCarStatus,
                                EditCarQtdePedidos, EditCarPeso, EditCarVolume, EditCodPortaria},
                               bbCarregamento, sql)
            ->SetFiltrarNumeros(true);
        v->addWidget(GroupBoxCarregamento);
    }
    {
        GroupBoxOcorrencia =
            new TGroupBox(QStringLiteral("Informações de Ocorrencia de Portaria"), p);
        GroupBoxOcorrencia->SetName(QStringLiteral("GroupBoxOcorrencia"));
        QWidget *gb = GroupBoxOcorrencia;
        auto *g = new QGridLayout(gb);
        EditOcorrCod = new TEdit(gb);
        EditOcorrCod->SetName(QStringLiteral("EditOcorrCod"));
        EditOcorrCod->setMaximumWidth(90);
        bbOcorrencia = NovoBotaoLista(gb, "bbOcorrencia", QStringLiteral("Ocorrências"));
        bbOcorrencia->SetEnabled(true);
        EditOcorrDes = Informacao(gb, "EditOcorrDes");
        EditOcorrVeiCod = Informacao(gb, "EditOcorrVeiCod");
        EditOcorrVeiNome = Informacao(gb, "EditOcorrVeiNome");
        EditOcorrMotCod = Informacao(gb, "EditOcorrMotCod");
        EditOcorrMotNome = Informacao(gb, "EditOcorrMotNome");
        EditOcorrServCod = Informacao(gb, "EditOcorrServCod");
        EditOcorrServNome = Informacao(gb, "EditOcorrServNome");
        EditOcorrValor = Informacao(gb, "EditOcorrValor");
        EditOcorrEmpCod = Informacao(gb, "EditOcorrEmpCod");
        EditOcorrEmpNome = Informacao(gb, "EditOcorrEmpNome");
        EditOcorrDtSaida = Informacao(gb, "EditOcorrDtSaida");
        // Never shown or placed in the layout, but kept because Dt_Saida is the last column of the
        // occurrence query and needs a control in the matching position.
        EditOcorrDtSaida->setVisible(false);
        for (TEdit *e : {EditOcorrVeiCod, EditOcorrMotCod, EditOcorrServCod, EditOcorrEmpCod})
            e->setMaximumWidth(90);
        g->addWidget(new TLabel(QStringLiteral("Código"), gb), 0, 0);
        g->addLayout(LinhaControles({EditOcorrCod, bbOcorrencia}), 0, 1);
        linha(g, 1, 0, QStringLiteral("Descrição"), EditOcorrDes, gb);
        g->addWidget(new TLabel(QStringLiteral("Motorista"), gb), 2, 0);
        g->addLayout(LinhaControles({EditOcorrMotCod, EditOcorrMotNome}), 2, 1);
        g->addWidget(new TLabel(QStringLiteral("Veículo"), gb), 3, 0);
        g->addLayout(LinhaControles({EditOcorrVeiCod, EditOcorrVeiNome}), 3, 1);
        g->addWidget(new TLabel(QStringLiteral("Serviço"), gb), 4, 0);
        g->addLayout(LinhaControles({EditOcorrServCod, EditOcorrServNome}), 4, 1);
        linha(g, 5, 0, QStringLiteral("Valor"), EditOcorrValor, gb);
        g->addWidget(new TLabel(QStringLiteral("Empresa"), gb), 6, 0);
        g->addLayout(LinhaControles({EditOcorrEmpCod, EditOcorrEmpNome}), 6, 1);
        // Same rule as for the loading: the order is that of ColunasOcorrencia, from Descricao to
        // Dt_Saida. The hidden gate record code is the next to last here and the last in the
        // loading's list.
        TCriadorLookup::Create(EditOcorrCod,
                               {EditOcorrDes, EditOcorrVeiCod, EditOcorrVeiNome, EditOcorrMotCod,
                                EditOcorrMotNome, EditOcorrServCod, EditOcorrServNome,
                                EditOcorrValor, EditOcorrEmpCod, EditOcorrEmpNome, EditCodPortaria,
                                EditOcorrDtSaida},
                               bbOcorrencia, sql)
            ->SetFiltrarNumeros(true);
        v->addWidget(GroupBoxOcorrencia);
    }
    // Builds one event group and hands its three inputs back through the reference parameters, so
    // the exit and the entry get identical controls. The inputs are still unnamed when it returns;
    // their names are set after both calls.
    auto evento = [&](const QString &titulo, const char *nome, TEdit *&km, TDateTimePicker *&data,
                      TDateTimePicker *&hora) {
        auto *gb = new TGroupBox(titulo, p);
        gb->SetName(QLatin1String(nome));
        auto *g = new QGridLayout(gb);
        km = new TEdit(gb);
        km->setMaximumWidth(110);
        TCompCtrl::Cria(km)->AceitarNumeros();
        data = new TDateTimePicker(gb);
        data->SetKind(dtkDate);
        data->SetFormat(QStringLiteral("dd/MM/yyyy"));
        hora = new TDateTimePicker(gb);
        hora->SetKind(dtkTime);
        hora->SetFormat(QStringLiteral("HH:mm"));
        g->addWidget(new TLabel(QStringLiteral("KM"), gb), 0, 0);
        g->addWidget(km, 0, 1);
        g->addWidget(new TLabel(QStringLiteral("Data Evento"), gb), 1, 0);
        g->addWidget(data, 1, 1);
        g->addWidget(new TLabel(QStringLiteral("Hora do Evento"), gb), 2, 0);
        g->addWidget(hora, 2, 1);
        return gb;
    };
    auto *eventos = new QHBoxLayout;
    GroupBoxSaida =
        evento(QStringLiteral("Saída"), "GroupBoxSaida", EditKMSaida, DateSaida, TimeSaida);
    GroupBoxEntrada = evento(QStringLiteral("Entrada"), "GroupBoxEntrada", EditKMEntrada,
                             DateEntrada, TimeEntrada);
    EditKMSaida->SetName(QStringLiteral("EditKMSaida"));
    EditKMEntrada->SetName(QStringLiteral("EditKMEntrada"));
    DateSaida->SetName(QStringLiteral("DateSaida"));
    TimeSaida->SetName(QStringLiteral("TimeSaida"));
    DateEntrada->SetName(QStringLiteral("DateEntrada"));
    TimeEntrada->SetName(QStringLiteral("TimeEntrada"));
    eventos->addWidget(GroupBoxSaida);
    eventos->addWidget(GroupBoxEntrada);
    v->addLayout(eventos);
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    v->addWidget(MemoObs, 1);
    auto *botoes = new QHBoxLayout;
    BtnVoltar = new TButton(QStringLiteral("Voltar"), p);
    BtnVoltar->SetName(QStringLiteral("BtnVoltar"));
    BtnDesfazer = new TButton(QStringLiteral("Desfazer Portaria"), p);
    BtnDesfazer->SetName(QStringLiteral("BtnDesfazer"));
    BtnEntrada = new TButton(QStringLiteral("Entrada"), p);
    BtnEntrada->SetName(QStringLiteral("BtnEntrada"));
    BtnSaida = new TButton(QStringLiteral("Saída"), p);
    BtnSaida->SetName(QStringLiteral("BtnSaida"));
    botoes->addWidget(BtnVoltar);
    botoes->addStretch(1);
    for (TButton *b : {BtnDesfazer, BtnEntrada, BtnSaida})
        botoes->addWidget(b);
    v->addLayout(botoes);

    BtnCarregamento->OnClick = {this, &TFormPortaria::BtnCarregamentoClick};
    BtnServico->OnClick = {this, &TFormPortaria::BtnServicoClick};
    bbCarregamento->OnClick = {this, &TFormPortaria::bbCarregamentoClick};
    bbOcorrencia->OnClick = {this, &TFormPortaria::bbOcorrenciaClick};
    BtnSaida->OnClick = {this, &TFormPortaria::BtnSaidaClick};
    BtnEntrada->OnClick = {this, &TFormPortaria::BtnEntradaClick};
    BtnDesfazer->OnClick = {this, &TFormPortaria::BtnDesfazerClick};
    BtnVoltar->OnClick = {this, &TFormPortaria::BtnVoltarClick};

    // The wizard takes over a page control that already has its two pages: index 0 is the kind of
    // trip, index 1 the gate data.
    wizard_ = std::make_unique<TWizardPageControl>(PageControl1);
    // Must stay last, since it touches the fields, pickers, memo, groups and buttons created
    // above.
    LimpaTela();
}

TFormPortaria::~TFormPortaria() = default;

// Supplies the SQL for both lookups and for the check in Executa. The sender's name selects the
// origin: "EditCarCod" contains "Car" and gets the loading queries, "EditOcorrCod" does not and
// gets those of the occurrence, as does a null sender. The test is case sensitive. Type 1 asks for
// the search by code and type 2 for the list; another type leaves sql as it came.
void TFormPortaria::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    const QString nome = sender ? sender->objectName() : QString();
    const bool carregamento = nome.contains(QLatin1String("Car"));
    if (tipo == 1)
        sql = carregamento ? SQLCarregamentoPorCodigo() : SQLOcorrenciaPorCodigo();
    else if (tipo == 2)
        sql = carregamento ? SQLListaCarregamentos() : SQLListaOcorrencias();
}

// Reads the code field of the current origin. An empty or non-numeric text gives 0, so a caller
// that must tell "nothing typed" from a code has to test the text itself, as Executa does.
int TFormPortaria::CodigoOrigem() const
{
    return (origem_ == TServicoPortaria::orCarregamento ? EditCarCod : EditOcorrCod)
        ->Text()
        .trimmed()
        .toInt();
}

// Empties both groups, including the one not in use, so nothing of an earlier trip remains when
// the origin changes. Searching for the child edits means that a field added to either group is
// cleared without a change here.
void TFormPortaria::LimpaTela()
{
    for (QWidget *w : {GroupBoxCarregamento, GroupBoxOcorrencia})
        for (TEdit *e : w->findChildren<TEdit *>())
            e->SetText(QString());
    EditCodPortaria->SetText(QString());
    ReiniciaEventos();
}

// Nothing typed, today and now, everything editable, the event groups and the observation
// hidden, no event possible.
void TFormPortaria::ReiniciaEventos()
{
    for (TEdit *e : {EditKMSaida, EditKMEntrada}) {
        e->SetText(QString());
        e->SetReadOnly(false);
        e->SetColor(clWindow);
    }
    // Read once, so the four pickers start from the same moment, and taken from DataHoraServidor
    // rather than from the workstation's clock.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DateSaida, DateEntrada, TimeSaida, TimeEntrada}) {
        d->SetDateTime(agora);
        d->SetEnabled(true);
        d->SetColor(clWindow);
    }
    MemoObs->Clear();
    MemoObs->SetReadOnly(false);
    MemoObs->SetEnabled(true);
    MemoObs->SetColor(clWindow);
    // These stay hidden and the buttons disabled until PreparaEventos has read the gate record, so
    // no event can be started before a trip is chosen.
    GroupBoxSaida->SetVisible(false);
    GroupBoxEntrada->SetVisible(false);
    MemoObs->SetVisible(false);
    for (TButton *b : {BtnEntrada, BtnSaida, BtnDesfazer})
        b->SetEnabled(false);
}

// Opens the second page for one kind of trip. origem_ is set here and then read by CodigoOrigem,
// PreencheInformacoes and Executa, so the visible group and this value must change together. The
// focus comes after the page change, because a control on a hidden page cannot take it.
void TFormPortaria::MostraOrigem(int origem)
{
    origem_ = origem;
    LimpaTela();
    GroupBoxCarregamento->SetVisible(origem == TServicoPortaria::orCarregamento);
    GroupBoxOcorrencia->SetVisible(origem == TServicoPortaria::orOcorrencia);
    wizard_->IrParaPagina(1);
    (origem == TServicoPortaria::orCarregamento ? EditCarCod : EditOcorrCod)->SetFocus();
}

void TFormPortaria::BtnCarregamentoClick(QObject *)
{
    MostraOrigem(TServicoPortaria::orCarregamento);
}

void TFormPortaria::BtnServicoClick(QObject *)
{
    MostraOrigem(TServicoPortaria::orOcorrencia);
}

void TFormPortaria::PreencheInformacoes()
{
    // Each list mirrors the columns of its query and the list given to the lookup in the
    // constructor. Besides the visible fields this fills EditCodPortaria, with 0 when the trip has
    // no gate record yet.
    if (origem_ == TServicoPortaria::orCarregamento)
        PreencheControlesSQL(SQLCarregamentoPorCodigo(), CodigoOrigem(),
                             {EditCarNumero, EditCarData, EditCarValor, EditCarVeiCod,
                              EditCarVeiNome, EditCarMotCod, EditCarMotNome, EditCarStatus,
                              EditCarQtdePedidos, EditCarPeso, EditCarVolume, EditCodPortaria});
    else
        PreencheControlesSQL(SQLOcorrenciaPorCodigo(), CodigoOrigem(),
                             {EditOcorrDes, EditOcorrVeiCod, EditOcorrVeiNome, EditOcorrMotCod,
                              EditOcorrMotNome, EditOcorrServCod, EditOcorrServNome, EditOcorrValor,
                              EditOcorrEmpCod, EditOcorrEmpNome, EditCodPortaria,
                              EditOcorrDtSaida});
}

// Runs the list belonging to a code field; the lookup is found as a child of that edit. If none is
// found or nothing is chosen, the screen stays as it was. The order of the two calls matters:
// PreencheInformacoes fills the gate record's code, and PreparaEventos looks the record up by it.
// Reversed, the buttons would follow the previous trip.
void TFormPortaria::EscolheDaLista(TEdit *codigo, QObject *sender)
{
    auto *lookup = codigo->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->Executar(sender))
        return;
    PreencheInformacoes();
    PreparaEventos();
}

void TFormPortaria::bbCarregamentoClick(QObject *sender)
{
    EscolheDaLista(EditCarCod, sender);
}

void TFormPortaria::bbOcorrenciaClick(QObject *sender)
{
    EscolheDaLista(EditOcorrCod, sender);
}

// Sets the screen to one of three states, read from the gate record. With no record or no exit,
// only the exit can be registered. With an exit and no entry, the exit is shown locked, and the
// entry or the undo is possible. With both, everything is locked and only the undo remains. For
// instance, a new loading has record code 0, the query returns no row and the first state applies.
void TFormPortaria::PreparaEventos()
{
    // Starts from the neutral state, so locks, colors and buttons left by the previous trip do not
    // show through; the code below only adds to it.
    ReiniciaEventos();

    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select   portcod,portdes,portsaidahorario,portsaidausuparcod,portsaidakm,"
                       "portentradahorario,portentradausuparcod,portentradakm,portsaidaobs,"
                       "portentradaobs from portaria where portcod = :0"),
        EditCodPortaria->Text().trimmed().toInt());
    GroupBoxSaida->SetVisible(true);
    MemoObs->SetVisible(true);
    // The user who registered the exit is the sign that it took place, not the date. The empty
    // test comes first, because without a row there is no value to read.
    const bool saiu =
        !q->IsEmpty() && q->FieldByName(QStringLiteral("portsaidausuparcod")).AsInteger() > 0;
    if (!saiu) {
        BtnSaida->SetEnabled(true);
        EditKMSaida->SetFocus();
        return;
    }
    const QDateTime saida = q->FieldByName(QStringLiteral("portsaidahorario")).AsDateTime();
    DateSaida->SetDateTime(saida);
    TimeSaida->SetDateTime(saida);
    EditKMSaida->SetText(q->FieldByName(QStringLiteral("portsaidakm")).AsString());
    // The exit's observation is shown and stays editable while the entry is pending. Executa sends
    // the memo's text with either event, so whatever stands here at that moment goes along with
    // the entry.
    MemoObs->SetText(q->FieldByName(QStringLiteral("portsaidaobs")).AsString());
    EditKMSaida->SetReadOnly(true);
    EditKMSaida->SetColor(clInfoBk);
    EditKMSaida->Font().SetColor(clWindowText);
    for (TDateTimePicker *d : {DateSaida, TimeSaida}) {
        d->SetEnabled(false);
        d->SetColor(clInfoBk);
    }
    GroupBoxEntrada->SetVisible(true);
    // There is something to undo from the exit on, whether or not the entry follows.
    BtnDesfazer->SetEnabled(true);
    if (q->FieldByName(QStringLiteral("portentradausuparcod")).AsInteger() > 0) {
        const QDateTime entrada = q->FieldByName(QStringLiteral("portentradahorario")).AsDateTime();
        DateEntrada->SetDateTime(entrada);
        TimeEntrada->SetDateTime(entrada);
        EditKMEntrada->SetText(q->FieldByName(QStringLiteral("portentradakm")).AsString());
        EditKMEntrada->SetReadOnly(true);
        EditKMEntrada->SetColor(clInfoBk);
        EditKMEntrada->Font().SetColor(clWindowText);
        for (TDateTimePicker *d : {DateEntrada, TimeEntrada}) {
            d->SetEnabled(false);
            d->SetColor(clInfoBk);
        }
        // With both events registered no further one can take a text, so the memo is locked as
        // well. The focus goes to the back button, as the inputs no longer accept typing.
        MemoObs->SetEnabled(false);
        MemoObs->SetColor(clInfoBk);
        BtnVoltar->SetFocus();
        return;
    }
    BtnEntrada->SetEnabled(true);
    EditKMEntrada->SetFocus();
}

// Common path of the three events. A null km marks the undo, which needs no mileage, moment,
// vehicle or driver; for an exit or entry it is that event's mileage field. After the confirmation
// come the checks, then the service inside the wait scope, then the return to the first page. Any
// failure lands in the handlers below, and the page keeps what was typed so that the user can
// correct it and try again.
void TFormPortaria::Executa(int modo, const QString &pergunta, TEdit *km)
{
    if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        TEdit *codigo = origem_ == TServicoPortaria::orCarregamento ? EditCarCod : EditOcorrCod;
        // Tests the text and not CodigoOrigem, which gives 0 both for an empty field and for an
        // invalid one. The exception carries the edit, so the handler knows which field the
        // message is about.
        if (codigo->Text().trimmed().isEmpty())
            throw TExcecaoEdit(origem_ == TServicoPortaria::orCarregamento
                                   ? QStringLiteral("Informe o Carregamento para o evento.")
                                   : QStringLiteral("Informe a Ocorrencia para o evento."),
                               true, codigo);
        if (km && km->Text().trimmed().isEmpty())
            throw TExcecaoEdit(QStringLiteral("Informe o valor de KM para o evento."), true, km);
        // Done for an exit or entry only, with the same SQL callback as the lookups. An undo works
        // from the gate record's code instead.
        if (km)
            ValidaCodigoExistente(ActiveControl(), &TFormPortaria::RetornaSQL);
        {
            // The inner block ends the wait scope before any message appears: on success ahead of
            // the confirmation below, and on an exception during unwinding, before a handler runs.
            TAguardeEscopo aguarde;
            // The code passed depends on the event. An exit has no gate record yet, so it passes
            // the loading or occurrence; the entry and the undo act on the existing record. With
            // loading 120 and gate record 45, the exit passes 120 and the other two pass 45.
            TServicoPortaria servico(origem_,
                                     modo == TServicoPortaria::mdSaida
                                         ? CodigoOrigem()
                                         : EditCodPortaria->Text().trimmed().toInt(),
                                     modo);
            if (km) {
                servico.Observacao = MemoObs->Text();
                servico.KM = km->Text().trimmed().toDouble();
                // Each event has its own pickers, and the mode selects the pair. Using the exit's
                // pair for an entry would send the old, locked moment again.
                servico.DataHoraEvento = modo == TServicoPortaria::mdSaida
                                             ? Momento(DateSaida, TimeSaida)
                                             : Momento(DateEntrada, TimeEntrada);
                const bool carregamento = origem_ == TServicoPortaria::orCarregamento;
                // Vehicle and driver come from the information fields filled by the query, not
                // from typing. An empty field is passed as 0.
                servico.Veiculo =
                    (carregamento ? EditCarVeiCod : EditOcorrVeiCod)->Text().trimmed().toInt();
                servico.Motorista =
                    (carregamento ? EditCarMotCod : EditOcorrMotCod)->Text().trimmed().toInt();
            }
            servico.Executar();
        }
        // Reached only when the service has finished without an exception. Page and fields are
        // reset before the message, so the screen is ready for the next trip once it is closed.
        wizard_->IrParaPagina(0);
        LimpaTela();
        EditCarCod->SetText(QString());
        EditOcorrCod->SetText(QString());
        MostraMensagem(modo == TServicoPortaria::mdDesfazer
                           ? QStringLiteral("Processo de Entrada/Saída Portaria desfeito com "
                                            "sucesso.")
                           : QStringLiteral("Dados cadastrados com sucesso."),
                       MENS_INFORMACAO);
    } catch (const TExcecaoEdit &e) {
        // Handlers are tried in order, so the two specific types stand ahead of Exception. A field
        // error goes to MostraExcecaoEdit with its edit, an abort ends quietly, and anything else
        // derived from Exception is shown as a warning.
        MostraExcecaoEdit(e);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPortaria::BtnSaidaClick(QObject *)
{
    Executa(TServicoPortaria::mdSaida,
            QStringLiteral("Tem certeza que deseja executar o processo de Saída? "), EditKMSaida);
}

void TFormPortaria::BtnEntradaClick(QObject *)
{
    Executa(TServicoPortaria::mdEntrada,
            QStringLiteral("Tem certeza que deseja executar o processo de Entrada? "),
            EditKMEntrada);
}

void TFormPortaria::BtnDesfazerClick(QObject *)
{
    // The null mileage field makes Executa skip the KM check and leave the event data of the
    // service unset.
    Executa(TServicoPortaria::mdDesfazer,
            QStringLiteral("Tem certeza que deseja desfazer o processo de Entrada/Saída?"),
            nullptr);
}

void TFormPortaria::BtnVoltarClick(QObject *)
{
    // Leaves without asking and without clearing. The old data does no harm on the hidden page,
    // since choosing a kind of trip goes through MostraOrigem, which clears it first.
    wizard_->IrParaPagina(0);
}

void TFormPortaria::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape means "give up" only on the second page; on the first it goes to the base form like
    // other keys. The key is zeroed before the question, so it counts as handled whatever the
    // answer, and the return keeps the base form from acting on it too.
    if (key == VK_ESCAPE && PageControl1->ActivePageIndex() == 1) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            wizard_->Voltar();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}
