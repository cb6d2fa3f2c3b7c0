/*
 * Builds a screen that selects invoices, lets the user mark some of them and changes their
 * transport data in one step. Filtro() reads the filter box, ConsultaAdmCarregamento turns it into
 * SQL and QNotas opens the result for the grid, while Grade handles the marks kept in the "check"
 * field and reports totals to the labels. Applying walks QNotas for the marked rows and hands
 * their codes, with what Aplicacao() reads, to AplicarAdmCarregamento. The code and description
 * edits share one lookup scheme wired in the constructor. A successful apply closes QNotas, so
 * invoices must be selected again before the next one.
 */
#include "transport/loadings/FormAdmCarreg.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "transport/loadings/AdmCarregamento.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/volumes/ServicoVolumesPedido.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer returns to null by itself when the form is destroyed, so test it before use instead
// of keeping a raw copy.
QPointer<TFormAdmCarreg> FormAdmCarreg;

namespace {

// The inner join limits the lookup to partners that also have a row in rca: a code present in par
// alone finds nothing. The client and driver statements below use the same pattern with cli and
// mot.
const QString SqlRcaAdm =
    QStringLiteral("select pardes from par join rca on rcaparcod = parcod where parcod = :0");
// The list statements here put the code in the first column and the description in the second,
// matching the code edit and description edit that `busca` hands to MostraListagem. Keep that
// order when adding columns.
const QString SqlListaRcaAdm =
    QStringLiteral("select parcod as \"Codigo\", pardes as \"Pardes\" from par join rca on "
                   "rcaparcod = parcod where pardes like :0 order by pardes");
const QString SqlClienteAdm =
    QStringLiteral("select pardes from par join cli on cliparcod = parcod where parcod = :0");
const QString SqlListaClientesAdm =
    QStringLiteral("select parcod as \"Codigo\", pardes as \"Pardes\" from par join cli on "
                   "cliparcod = parcod where pardes like :0 order by pardes");
// Operations enabled for the session's company (a number of the session, not typed text).
QString SqlOperacaoAdm()
{
    // Built by a function, not a constant, because a namespace constant would be evaluated at
    // program start, before the session has a company. An operation with null opnfsit counts as
    // 'A'. The coalesce on opnfsta matters because || with a null gives null: a description
    // "Venda" with no opnfsta still yields "Venda - ".
    return QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf join eol "
                          "on eolopnfcod = opnfcod and eolempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" where coalesce(opnfsit, 'A') = 'A' and opnfnat = 'S' and opnfcod = "
                          ":0");
}
QString SqlListaOperacoesAdm()
{
    // The filter repeats the whole concatenation because a where clause cannot use the select's
    // alias. The pattern is therefore compared with description and opnfsta together, the text the
    // user sees, and "order by 2" sorts by that same column.
    return QStringLiteral("select opnfcod as \"Codigo\", opnfdes || ' - ' || coalesce(opnfsta, "
                          "'') as \"Descrição\" from opnf join eol on eolopnfcod = opnfcod and "
                          "eolempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" where coalesce(opnfsit, 'A') = 'A' and opnfnat = 'S' and opnfdes || "
                          "' - ' || coalesce(opnfsta, '') like :0 order by 2");
}
// The column order is part of the contract: the exit handler of EditVei reads description,
// capacity and volume by position 0, 1 and 2.
const QString SqlVeiculoAdm =
    QStringLiteral("select veides, vei_capacidade, vei_volume from vei where veicod = :0");
const QString SqlListaVeiculosAdm =
    QStringLiteral("select veicod, veides, vei_capacidade, vei_volume from vei where veides "
                   "like :0 order by veides");
// Both driver statements require parsit 'A', so a driver with another status, or a null one, is
// found neither by code nor in the list. Keep the two conditions equal, or the list would offer
// codes that the lookup then rejects.
const QString SqlMotoristaAdm =
    QStringLiteral("select pardes from par join mot on motparcod = parcod where parsit = 'A' "
                   "and parcod = :0");
const QString SqlListaMotoristasAdm =
    QStringLiteral("select parcod as \"Codigo\", pardes as \"Pardes\" from par join mot on "
                   "motparcod = parcod where parsit = 'A' and pardes like :0 order by pardes");

// Turns a code edit into a query value. Blank text, spaces included, becomes Null, meaning nothing
// was given, while " 12 " becomes 12. Text that does not fit an int becomes 0, which is a value
// and not Null.
Variant CodigoDigitado(const TEdit *e)
{
    const QString t = e->Text().trimmed();
    return t.isEmpty() ? Variant::Null() : Variant(t.toInt());
}

} // namespace

// Creates the query first, then the filter box, the grid with its totals and the apply box, and
// wires the events last, once the controls they touch exist. The local lambdas that capture by
// reference are called only while the constructor runs; handlers that outlive it capture pointers
// and strings by value.
TFormAdmCarreg::TFormAdmCarreg(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAdmCarreg"));
    SetCaption(QStringLiteral("Administração de Carregamentos"));
    SetKeyPreview(true);
    SetHelpContext(92);
    resize(1100, 690);

    QNotas = CriaConsultaEdicao(this, QStringLiteral("QNotas"));
    DsNotas = new TDataSource(this);
    DsNotas->SetDataSet(QNotas);
    // With AutoEdit off, typing in a bound control does not by itself put QNotas into edit state.
    DsNotas->SetAutoEdit(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    AdicionaBarraTopo(
        CriaPainelTitulo(this, QStringLiteral("ADMINISTRAÇÃO DE CARREGAMENTOS [v25.04.30.01]")));
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    auto *g = new QGridLayout(filtros);
    // Makes the two kinds of edit used here. A description edit is read-only and skipped by Tab,
    // since it is filled by a lookup; a code edit filters each typed key to numeric input, which
    // CodigoDigitado relies on when it converts the text.
    const auto edit = [](QWidget *pai, const QString &nome, bool descricao = false) {
        auto *e = new TEdit(pai);
        e->SetName(nome);
        if (descricao) {
            e->SetReadOnly(true);
            e->SetTabStop(false);
        } else
            e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
        return e;
    };
    const auto botao = [](QWidget *pai, const QString &nome, const QString &texto) {
        auto *b = new TSpeedButton(pai);
        b->SetName(nome);
        b->SetCaption(texto);
        return b;
    };
    const auto caixa = [](QWidget *pai, const QString &nome, const QString &texto) {
        auto *c = new TCheckBox(texto, pai);
        c->SetName(nome);
        return c;
    };
    // The item order matters more than the texts: Filtro() casts the selected index straight to an
    // enum, so inserting or moving an item changes the meaning of the later ones. The literals
    // hold accented letters, hence the conversion from UTF-8.
    const auto combo = [](QWidget *pai, const QString &nome,
                          std::initializer_list<const char *> itens) {
        auto *c = new TComboBox(pai);
        c->SetName(nome);
        for (const char *item : itens)
            c->Items().Add(QString::fromUtf8(item));
        return c;
    };
    // Current grid row. The last widget of each row is placed with linha++, so the row advances
    // only after that widget is in position.
    int linha = 0;
    g->addWidget(new TLabel(QStringLiteral("Data das Notas"), filtros), linha, 0);
    Dti = new TDateTimePicker(filtros);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(filtros);
    Dtf->SetName(QStringLiteral("Dtf"));
    CheckQualquerData =
        caixa(filtros, QStringLiteral("CheckQualquerData"), QStringLiteral("Qualquer Data"));
    ComboData =
        combo(filtros, QStringLiteral("ComboData"), {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída"});
    ComboData->SetItemIndex(0);
    g->addWidget(Dti, linha, 1);
    g->addWidget(Dtf, linha, 2);
    g->addWidget(CheckQualquerData, linha, 3);
    g->addWidget(ComboData, linha++, 4);
    g->addWidget(new TLabel(QStringLiteral("Data do Carregamento"), filtros), linha, 0);
    DtCar = new TDateTimePicker(filtros);
    DtCar->SetName(QStringLiteral("DtCar"));
    CheckQualquerDataCar =
        caixa(filtros, QStringLiteral("CheckQualquerDataCar"), QStringLiteral("Qualquer Data"));
    // The loading date starts as "any date", so Filtro() reports QualquerDataCarregamento as true
    // until the user unticks it. The invoice date box has no such preset.
    CheckQualquerDataCar->SetChecked(true);
    g->addWidget(DtCar, linha, 1);
    g->addWidget(CheckQualquerDataCar, linha++, 3);
    EditNota = edit(filtros, QStringLiteral("EditNota"));
    EditPedido = edit(filtros, QStringLiteral("EditPedido"));
    g->addWidget(new TLabel(QStringLiteral("Nota"), filtros), linha, 0);
    g->addWidget(EditNota, linha, 1);
    g->addWidget(new TLabel(QStringLiteral("Pedido"), filtros), linha, 2);
    g->addWidget(EditPedido, linha++, 3);
    EditCar = edit(filtros, QStringLiteral("EditCar"));
    auto *bbCar = botao(filtros, QStringLiteral("bbCar"), QStringLiteral("..."));
    cbSemCar = caixa(filtros, QStringLiteral("cbSemCar"), QStringLiteral("Sem Carregamento"));
    g->addWidget(new TLabel(QStringLiteral("Carregamento"), filtros), linha, 0);
    g->addWidget(EditCar, linha, 1);
    g->addWidget(bbCar, linha, 2);
    g->addWidget(cbSemCar, linha++, 3);

    struct TBusca
    {
        TEdit *codigo;
        TEdit *descricao;
        QString sqlCodigo;
        QString sqlLista;
    };
    QList<TBusca> buscas;
    // Creates one lookup row: code edit, list button and read-only description. It sets the
    // caller's member pointers through references, names the controls from `nome` ("Rca" gives
    // EditRca, EditRcaDes and bbRca) and moves the row counter on by one.
    const auto busca = [&](QWidget *pai, QGridLayout *grade, int &l, const QString &rotulo,
                           const QString &nome, TEdit *&codigo, TEdit *&descricao,
                           const QString &sqlCodigo, const QString &sqlLista) {
        codigo = edit(pai, QStringLiteral("Edit") + nome);
        descricao = edit(pai, QStringLiteral("Edit") + nome + QStringLiteral("Des"), true);
        auto *b = botao(pai, QStringLiteral("bb") + nome, QStringLiteral("..."));
        grade->addWidget(new TLabel(rotulo, pai), l, 0);
        grade->addWidget(codigo, l, 1);
        grade->addWidget(b, l, 2);
        grade->addWidget(descricao, l++, 3, 1, 2);
        // Local copies of the pointers, so the handlers hold the edits themselves and do not
        // depend on the reference parameters, which end with this call.
        TEdit *c = codigo;
        TEdit *d = descricao;
        // Changing the code drops the old description at once, so code and description never
        // disagree on screen. An empty description thereby also means "not looked up yet", and the
        // exit handler queries only in that case: leaving an unchanged, resolved code runs no SQL.
        c->OnChange = [d](QObject *) { d->Clear(); };
        c->OnExit = {this, [=](QObject *) {
                         if (!c->Text().isEmpty() && d->Text().isEmpty())
                             BuscaPorCodigo(nullptr, c, {d}, true, true, b, sqlLista, sqlCodigo);
                     }};
        b->OnClick = {this, [=](QObject *) {
                          MostraListagem(nullptr, {c}, true, true, false, sqlLista, {d});
                      }};
    };
    const QString sqlTransp = TServicoVolumesPedido::SqlTransportadora();
    const QString listaTransp = TServicoVolumesPedido::SqlListaTransportadoras();
    busca(filtros, g, linha, QStringLiteral("R.C.A."), QStringLiteral("Rca"), EditRca, EditRcaDes,
          SqlRcaAdm, SqlListaRcaAdm);
    busca(filtros, g, linha, QStringLiteral("Cliente"), QStringLiteral("Cli"), EditCli, EditCliDes,
          SqlClienteAdm, SqlListaClientesAdm);
    busca(filtros, g, linha, QStringLiteral("Operação de NF"), QStringLiteral("Opnf"), EditOpnf,
          EditOpnfDes, SqlOperacaoAdm(), SqlListaOperacoesAdm());
    // Remembers the vehicle's row before `busca` advances the counter, so that the two labels can
    // be placed beside it.
    const int linhaVeiculo = linha;
    busca(filtros, g, linha, QStringLiteral("Veículo"), QStringLiteral("Vei"), EditVei, EditVeiDes,
          SqlVeiculoAdm, SqlListaVeiculosAdm);
    LabelCapacidade = new TLabel(QStringLiteral("Capacidade"), filtros);
    LabelCapacidade->SetName(QStringLiteral("LabelCapacidade"));
    LabelVolumeTotal = new TLabel(QStringLiteral("Volume Total"), filtros);
    LabelVolumeTotal->SetName(QStringLiteral("LabelVolumeTotal"));
    g->addWidget(LabelCapacidade, linhaVeiculo, 5);
    g->addWidget(LabelVolumeTotal, linhaVeiculo, 6);
    // The vehicle filter also shows its capacity and total volume.
    EditVei->OnExit = {this, [this](QObject *) {
                           // This assignment takes the place of the exit handler `busca` gave
                           // EditVei, which is why the description is filled here too. The
                           // captions are reset before anything is tested, so an empty or unknown
                           // code does not keep showing the previous vehicle's figures. The query
                           // runs on each exit with a code, even an unchanged one, because the
                           // labels need the same row.
                           LabelCapacidade->SetCaption(QStringLiteral("Capacidade"));
                           LabelVolumeTotal->SetCaption(QStringLiteral("Volume Total"));
                           if (EditVei->Text().isEmpty())
                               return;
                           auto q = AbreConsultaSQL(SqlVeiculoAdm, EditVei->Text().toInt());
                           if (q->Eof())
                               return;
                           EditVeiDes->SetText(q->Fields(0).AsString());
                           LabelCapacidade->SetCaption(
                               QStringLiteral("Capacidade: ") +
                               FormatFloat(QStringLiteral("#,##0.00"), q->Fields(1).AsFloat()));
                           LabelVolumeTotal->SetCaption(
                               QStringLiteral("Volume Total: ") +
                               FormatFloat(QStringLiteral("#,##0.00"), q->Fields(2).AsFloat()));
                       }};
    busca(filtros, g, linha, QStringLiteral("Transportadora"), QStringLiteral("Transp"), EditTransp,
          EditTranspDes, sqlTransp, listaTransp);
    busca(filtros, g, linha, QStringLiteral("Motorista"), QStringLiteral("Mot"), EditMot,
          EditMotDes, SqlMotoristaAdm, SqlListaMotoristasAdm);
    ComboNatureza = combo(filtros, QStringLiteral("ComboNatureza"), {"Entrada", "Saída", "Todas"});
    // Starts on "Saída", index 1 of the three.
    ComboNatureza->SetItemIndex(1);
    ComboOrdem = combo(filtros, QStringLiteral("ComboOrdem"),
                       {"Carregamento", "Parceiro", "Número", "Série"});
    ComboOrdem->SetItemIndex(0);
    CheckDecrescente =
        caixa(filtros, QStringLiteral("CheckDecrescente"), QStringLiteral("Decrescente"));
    tbBuscar = botao(filtros, QStringLiteral("tbBuscar"), QStringLiteral("Selecionar"));
    g->addWidget(new TLabel(QStringLiteral("Natureza"), filtros), linha, 0);
    g->addWidget(ComboNatureza, linha, 1);
    g->addWidget(new TLabel(QStringLiteral("Ordenação"), filtros), linha, 2);
    g->addWidget(ComboOrdem, linha, 3);
    g->addWidget(CheckDecrescente, linha, 4);
    g->addWidget(tbBuscar, linha++, 6);
    v->addWidget(filtros);

    auto *notas = new TGroupBox(QStringLiteral("Notas Fiscais"), Cliente());
    auto *vn = new QVBoxLayout(notas);
    // "check" must stay the first column: the marking setup below and tbBuscarClick both reach it
    // as Items(0). Columns are bound by field name, so the query has to return these names.
    DBGrid1 = CriaGradeColunas(notas, QStringLiteral("DBGrid1"), DsNotas,
                               {{"check", " ", 20},
                                {"nfnum", "Número", 70},
                                {"nfserie", "Série", 40},
                                {"nfcarcod", "Carreg.", 60},
                                {"nfparcod", "Cliente", 60},
                                {"pardes", "Razão", 200},
                                {"parfan", "Fantasia", 140},
                                {"end", "Endereço", 200},
                                {"nfdtemi", "Dt. Emissão", 90},
                                {"opnfcod", "Opnf", 45},
                                {"nfvl", "Valor", 90},
                                {"nfpvcod", "Pedido", 60},
                                {"mundes", "Município", 140},
                                {"munufsigla", "UF", 30}});
    vn->addWidget(DBGrid1);
    auto *totais = new QHBoxLayout;
    const auto rotulo = [&](const QString &nome) {
        auto *l = new TLabel(QString(), notas);
        l->SetName(nome);
        totais->addWidget(l);
        return l;
    };
    LabelQtde = rotulo(QStringLiteral("LabelQtde"));
    LabelValor = rotulo(QStringLiteral("LabelValor"));
    LabelPeso = rotulo(QStringLiteral("LabelPeso"));
    LabelVolume = rotulo(QStringLiteral("LabelVolume"));
    totais->addStretch(1);
    vn->addLayout(totais);
    v->addWidget(notas, 1);
    Grade = TGridCustomizado::Create(DBGrid1);
    Grade->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    // Runs when Grade reports changed totals. The field names must be those registered in
    // tbBuscarClick. The total of nfcod is shown as the number of invoices, not as a sum of codes.
    // Weight and volume have no grid column, yet the query must still return them.
    Grade->OnTotaisAlterados = [this](const TCatalogoCampo &c) {
        MostraTotais(c.Total(QStringLiteral("nfcod")), c.Total(QStringLiteral("nfvl")),
                     c.Total(QStringLiteral("nfpesobruto")), c.Total(QStringLiteral("nfvol")));
    };
    // The labels were created without text; this gives them their zero captions before the first
    // search.
    ZeraTotais();

    auto *aplicar = new TGroupBox(QStringLiteral("Aplicar"), Cliente());
    auto *ga = new QGridLayout(aplicar);
    int la = 0;
    busca(aplicar, ga, la, QStringLiteral("Transportadora"), QStringLiteral("AplTransp"),
          EditAplTransp, EditAplTranspDes, sqlTransp, listaTransp);
    busca(aplicar, ga, la, QStringLiteral("Motorista"), QStringLiteral("AplMot"), EditAplMot,
          EditAplMotDes, SqlMotoristaAdm, SqlListaMotoristasAdm);
    // Unlike the filter's vehicle edit, this one keeps the exit handler from `busca`: it shows
    // only the description, with no capacity or volume.
    busca(aplicar, ga, la, QStringLiteral("Veículo"), QStringLiteral("AplVei"), EditAplVei,
          EditAplVeiDes, SqlVeiculoAdm, SqlListaVeiculosAdm);
    EditAplCar = edit(aplicar, QStringLiteral("EditAplCar"));
    auto *bbAplCar = botao(aplicar, QStringLiteral("bbAplCar"), QStringLiteral("..."));
    cbApagaCar = caixa(aplicar, QStringLiteral("cbApagaCar"), QStringLiteral("Sem Carregamento"));
    cbNovoCarregamento = caixa(aplicar, QStringLiteral("cbNovoCarregamento"),
                               QStringLiteral("Criar Novo Carregamento"));
    bbAplicar = botao(aplicar, QStringLiteral("bbAplicar"), QStringLiteral("Aplicar"));
    ga->addWidget(new TLabel(QStringLiteral("Carregamento"), aplicar), la, 0);
    ga->addWidget(EditAplCar, la, 1);
    ga->addWidget(bbAplCar, la, 2);
    ga->addWidget(cbApagaCar, la, 3);
    ga->addWidget(cbNovoCarregamento, la, 4);
    ga->addWidget(bbAplicar, la, 5);
    v->addWidget(aplicar);

    // The loading edits: no name; the list button lists the loadings that have invoices.
    for (auto [e, b] : {std::pair{EditCar, bbCar}, std::pair{EditAplCar, bbAplCar}}) {
        // Copied to a plain variable because a lambda cannot capture a structured binding before
        // C++20. The value capture also keeps each button tied to its own edit after the loop
        // ends.
        TEdit *codigo = e;
        b->OnClick = {this, [codigo](QObject *) {
                          MostraListagem(nullptr, {codigo}, true, true, false,
                                         SqlListaCarregamentosAdm(), {});
                      }};
    }
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    bbAplicar->OnClick = {this, [this](QObject *s) { bbAplicarClick(s); }};
    cbApagaCar->OnClick = [this](QObject *s) { cbApagaCarClick(s); };
    cbNovoCarregamento->OnClick = [this](QObject *s) { cbNovoCarregamentoClick(s); };
    cbSemCar->OnClick = [this](QObject *s) { cbSemCarClick(s); };
    // Toggling needs a current row, so a double click on a closed or empty list does nothing.
    DBGrid1->OnDblClick = [this](QObject *) {
        if (QNotas->Active() && !QNotas->IsEmpty())
            Grade->InverterMarcacao();
    };
}

TFormAdmCarreg::~TFormAdmCarreg() = default;

// Sets the three dates to today on each showing, replacing dates chosen earlier. The day comes
// from the server, so a wrong clock on the workstation does not shift the filters.
void TFormAdmCarreg::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {Dti, Dtf, DtCar})
        d->SetDate(hoje);
}

// Writes the four totals under the grid. `qtde` is a count although it arrives as a double, so its
// mask has no decimals; the others use two.
void TFormAdmCarreg::MostraTotais(double qtde, double valor, double peso, double volume)
{
    LabelQtde->SetCaption(QStringLiteral("Qtde Notas : ") +
                          FormatFloat(QStringLiteral("##,#00"), qtde));
    const QString mascara = QStringLiteral("#,##0.00");
    LabelValor->SetCaption(QStringLiteral("Valor : ") + FormatFloat(mascara, valor));
    LabelPeso->SetCaption(QStringLiteral("Peso : ") + FormatFloat(mascara, peso));
    LabelVolume->SetCaption(QStringLiteral("Volume : ") + FormatFloat(mascara, volume));
}

// Writes the zero captions directly, without asking Grade for totals. It serves the moments when
// there is nothing marked: construction, a new search and after an apply.
void TFormAdmCarreg::ZeraTotais()
{
    LabelQtde->SetCaption(QStringLiteral("Qtde Notas : 0"));
    LabelValor->SetCaption(QStringLiteral("Valor : 0,00"));
    LabelPeso->SetCaption(QStringLiteral("Peso : 0,00"));
    LabelVolume->SetCaption(QStringLiteral("Volume : 0,00"));
}

// Takes a snapshot of the filter box without checking it. Dates are copied even when "Qualquer
// Data" is ticked, so the reader of the structure must look at the flags first. Blank codes go as
// Null.
TFiltroAdmCarregamento TFormAdmCarreg::Filtro() const
{
    TFiltroAdmCarregamento f;
    f.QualquerDataNotas = CheckQualquerData->Checked();
    // The cast depends on the combo's items standing in the enum's order. qBound keeps the index
    // valid: with nothing selected the index is -1 and becomes 0, the first item.
    f.Data = TFiltroAdmCarregamento::TData(qBound(0, ComboData->ItemIndex(), 2));
    f.De = Dti->Date();
    f.Ate = Dtf->Date();
    f.QualquerDataCarregamento = CheckQualquerDataCar->Checked();
    f.DataCarregamento = DtCar->Date();
    f.Nota = CodigoDigitado(EditNota);
    f.Pedido = CodigoDigitado(EditPedido);
    f.SemCarregamento = cbSemCar->Checked();
    f.Carregamento = CodigoDigitado(EditCar);
    f.Rca = CodigoDigitado(EditRca);
    f.Cliente = CodigoDigitado(EditCli);
    f.Operacao = CodigoDigitado(EditOpnf);
    f.Veiculo = CodigoDigitado(EditVei);
    f.Transportadora = CodigoDigitado(EditTransp);
    f.Motorista = CodigoDigitado(EditMot);
    f.Natureza = TFiltroAdmCarregamento::TNatureza(qBound(0, ComboNatureza->ItemIndex(), 2));
    f.Ordem = TFiltroAdmCarregamento::TOrdem(qBound(0, ComboOrdem->ItemIndex(), 3));
    f.Decrescente = CheckDecrescente->Checked();
    return f;
}

// Reads the apply box as it stands. That "Sem Carregamento", "Criar Novo Carregamento" and a typed
// loading exclude one another is not checked here; the click handlers of the two boxes maintain
// it.
TAplicacaoCarregamento TFormAdmCarreg::Aplicacao() const
{
    TAplicacaoCarregamento a;
    a.Transportadora = CodigoDigitado(EditAplTransp);
    a.Motorista = CodigoDigitado(EditAplMot);
    a.Veiculo = CodigoDigitado(EditAplVei);
    a.Carregamento = CodigoDigitado(EditAplCar);
    a.SemCarregamento = cbApagaCar->Checked();
    a.NovoCarregamento = cbNovoCarregamento->Checked();
    return a;
}

void TFormAdmCarreg::tbBuscarClick(QObject *)
{
    // The list is closed before its SQL is replaced. The text is set before the values because the
    // parameters belong to the statement, and the values are given as one list, so their order
    // must match its placeholders.
    QNotas->Close();
    const TConsultaAdmCarregamento c = ConsultaAdmCarregamento(Filtro());
    QNotas->SQL().SetText(c.Sql);
    QNotas->Params().SetValues(c.Parametros);
    AbreTabela(*QNotas);
    // From here on the fields are needed, so the query must already be open. Only "check" accepts
    // changes, which keeps the invoice data itself read-only in the grid.
    SomenteCampoEditavel(*QNotas, QStringLiteral("check"));
    QNotas->FieldByName(QStringLiteral("nfvl")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The totals are registered anew for each search, after dropping the earlier registrations;
    // otherwise they would pile up and refer to fields of the previous opening. nfcod is
    // registered with 1 and feeds the invoice count, the other three with 0.
    Grade->Totais().Zera();
    Grade->AdicionarTotal(QNotas->FieldByName(QStringLiteral("nfcod")), 1);
    for (const char *campo : {"nfvl", "nfpesobruto", "nfvol"})
        Grade->AdicionarTotal(QNotas->FieldByName(QString::fromLatin1(campo)), 0);
    Grade->ZerarTotais();
    // Removes whatever caption the previous list left on the mark column's title, and the labels
    // go back to zero to match the new list.
    DBGrid1->Columns().Items(0)->Title().SetCaption(QString());
    ZeraTotais();
}

// Taking invoices off their loading excludes all other changes. Ticking it unticks "Criar Novo
// Carregamento", clears the four edits and disables them, so Aplicacao() then carries Null in each
// code. Unticking enables the edits again but does not bring back what was typed.
void TFormAdmCarreg::cbApagaCarClick(QObject *)
{
    const bool sem = cbApagaCar->Checked();
    if (sem) {
        cbNovoCarregamento->SetChecked(false);
        for (TEdit *e : {EditAplTransp, EditAplMot, EditAplVei, EditAplCar})
            e->Clear();
    }
    for (TEdit *e : {EditAplTransp, EditAplMot, EditAplVei})
        e->SetEnabled(!sem);
    // The loading number depends on both boxes: with this one unticked but a new loading
    // requested, the edit stays disabled.
    EditAplCar->SetEnabled(!sem && !cbNovoCarregamento->Checked());
}

// Ticking it unticks "Sem Carregamento" and clears the four edits, but only the loading number is
// disabled here, since a new loading gets its own number. This method does not change whether
// carrier, driver and vehicle are enabled.
void TFormAdmCarreg::cbNovoCarregamentoClick(QObject *)
{
    if (cbNovoCarregamento->Checked()) {
        cbApagaCar->SetChecked(false);
        for (TEdit *e : {EditAplTransp, EditAplMot, EditAplVei, EditAplCar})
            e->Clear();
    }
    EditAplCar->SetEnabled(!cbNovoCarregamento->Checked() && !cbApagaCar->Checked());
}

// Filter side: a loading number and "no loading" contradict each other, so the number is cleared
// before the edit is disabled. Filtro() then sends Null for it together with SemCarregamento.
void TFormAdmCarreg::cbSemCarClick(QObject *)
{
    if (cbSemCar->Checked())
        EditCar->Clear();
    EditCar->SetEnabled(!cbSemCar->Checked());
}

// Empties the apply box after a successful apply, so the same values are not carried over to the
// next selection. The description edits are left to the OnChange that `busca` gave each code edit.
void TFormAdmCarreg::LimpaAplicacao()
{
    for (TEdit *e : {EditAplTransp, EditAplMot, EditAplVei, EditAplCar})
        e->Clear();
    cbApagaCar->SetChecked(false);
    cbNovoCarregamento->SetChecked(false);
}

// Confirms, collects the marked invoices, applies and then resets the screen. Any answer other
// than 6 returns before anything is touched. With no open list the call still goes ahead with an
// empty `notas`; this method does not test for it.
void TFormAdmCarreg::bbAplicarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Deseja realmente aplicar as alterações?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    QList<int> notas;
    if (QNotas->Active()) {
        // A mark just changed may still be in the edit buffer; posting it first makes it part of
        // the rows scanned below.
        if (QNotas->State() == dsEdit)
            QNotas->Post();
        // The scan moves the visible cursor, so the list ends on its first row, also when the
        // apply is refused afterwards. Only an exact "X" counts as marked.
        for (QNotas->First(); !QNotas->Eof(); QNotas->Next())
            if (QNotas->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X"))
                notas << QNotas->FieldByName(QStringLiteral("nfcod")).AsInteger();
        QNotas->First();
    }
    int novo = 0;
    // A refusal arrives as an exception. Returning here skips the cleanup below, so the marks and
    // typed values remain for another try.
    try {
        novo = AplicarAdmCarregamento(Aplicacao(), notas);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    LimpaAplicacao();
    // The listed rows may no longer reflect the invoices after the change, so the list is closed
    // instead of being left on screen.
    QNotas->Close();
    ZeraTotais();
    // Only a positive result is announced as a new loading's number; 0 means none was created.
    if (novo > 0)
        MostraMensagem(TextoNotasAssociadasNovoCarregamento + QString::number(novo),
                       MENS_INFORMACAO);
}
