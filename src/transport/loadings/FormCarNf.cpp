/*
 * Assembles a loading from invoices already issued: the form binds its header edits to the data
 * module's QueryCar and lists candidate invoices in its own query, QNotas. AbrirNotas picks the
 * list by the state of QueryCar, the user ticks rows or adds others through the search dialog, and
 * the totals follow each tick. Ticks live only in QNotas until tbGravarClick copies every row into
 * the data module's ContextoCarregamento and posts QueryCar, so that list must be complete before
 * the post. QueryCar and the context are shared with another loading screen, which is why the
 * constructor takes them over and the destructor releases them only while this form is still the
 * subscribed one.
 */
#include "transport/loadings/FormCarNf.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/FormImpressoras.h"
#include "core/validation/Excecoes.h"
#include "invoicing/billing/FormFat.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "sales/FaturamentoPVVarejo.h"
#include "shell/RegistroTelas.h"
#include "transport/loadings/FormBuscaNotasCar.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ImpressoesTransporte.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

// Becomes null by itself when the screen is destroyed, so code holding this global must test it
// before use.
QPointer<TFormCarNf> FormCarNf;

namespace {

// The mark has two uses that must stay in step: the value of the "check" field in a row, and the
// title of the first grid column, where it means that the next click unmarks the whole list.
const QString Marcado = QStringLiteral("X");

// Only an exact "X" counts as marked; an empty field or any other text is an unmarked row.
bool LinhaMarcada(const TDataSet &linha)
{
    return linha.FieldByName(QStringLiteral("check")).AsString() == Marcado;
}

// The state typed in "UF": two letters, else no state (the statements take it as a literal
// only in this shape).
QString UFValida(const QString &texto)
{
    // For example " sp" becomes "SP" and is accepted, while "S1", "SPO" and an empty edit all give
    // an empty string, which RetornaSQL takes as "no state condition".
    const QString uf = texto.trimmed().toUpper();
    static const QRegularExpression duasLetras(QStringLiteral("^[A-Z]{2}$"));
    return duasLetras.match(uf).hasMatch() ? uf : QString();
}

// Walks every row of the list while `f` answers true, coming back to the row it was on.
template <class F> void PercorreNotas(TDataSet &d, F &&f)
{
    // Its destructor undoes the walk on every way out: end of list, `f` answering false, or an
    // exception thrown by `f`. Without it the grid could stay frozen or stand on another row.
    struct TVolta
    {
        TDataSet &d;
        TBookmark marca;
        ~TVolta()
        {
            // The bookmark may no longer lead anywhere if the rows changed during the walk.
            // Nothing may escape from here, since an exception leaving a destructor ends the
            // program, and EnableControls has to run regardless.
            try {
                if (d.BookmarkValid(marca))
                    d.GotoBookmark(marca);
            } catch (...) {
            }
            d.EnableControls();
        }
    } volta{d, d.Bookmark()};
    // Keeps the grid from following the cursor through each row; volta's destructor pairs this
    // with EnableControls.
    d.DisableControls();
    for (d.First(); !d.Eof(); d.Next())
        if (!f())
            return;
}

TLabel *Rotulo(QWidget *pai, const QString &texto, const QString &nome = QString())
{
    auto *l = new TLabel(texto, pai);
    if (!nome.isEmpty())
        l->SetName(nome);
    return l;
}

} // namespace

TFormCarNf::TFormCarNf(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCarNf"));
    SetCaption(QStringLiteral("Montagem de Carregamento"));
    SetKeyPreview(true);
    resize(1300, 650);

    TDMVen *dm = ObtemDMVen();
    CriaControladorCarregamento(this, *this, dm->DsCar,
                                QStringLiteral("CARREGAMENTO [v22.11.18.01]"));
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("&Mapa"));
    tbImprRom = ToolBar1->AddButton(QStringLiteral("tbImprRom"), QStringLiteral("&Romaneio"));
    tbFaturarCarregamento = ToolBar1->AddButton(QStringLiteral("tbFaturarCarregamento"),
                                                QStringLiteral("Faturar Carregamento"));
    tbNovo->OnClick = {this, &TFormCarNf::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCarNf::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCarNf::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCarNf::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCarNf::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFormCarNf::tbImprimirClick};
    tbImprRom->OnClick = {this, &TFormCarNf::tbImprRomClick};
    tbFaturarCarregamento->OnClick = {this, &TFormCarNf::tbFaturarCarregamentoClick};

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 4, 4, 4);
    auto *cabecalho = new QHBoxLayout;
    v->addLayout(cabecalho);
    auto *grade = new QGridLayout;
    cabecalho->addLayout(grade, 3);
    // Builds a label in column 0 and an edit in column 1 of the given grid row, bound to a field
    // of the shared loading, so what is typed goes into QueryCar and not into this form.
    auto dbEdit = [&](const QString &nome, const QString &campo, int linha, const QString &rotulo) {
        grade->addWidget(Rotulo(p, rotulo), linha, 0);
        auto *e = new TDBEdit(p);
        e->SetName(nome);
        e->SetDataSource(dm->DsCar);
        e->SetDataField(campo);
        e->setMaximumWidth(90);
        grade->addWidget(e, linha, 1);
        return e;
    };
    // Edits that only show what a lookup found: they can't be typed in and the Tab key skips them.
    auto descricao = [&](const QString &nome) {
        auto *e = new TEdit(p);
        e->SetName(nome);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
        return e;
    };
    auto lista = [&](const QString &nome) {
        auto *b = new TSpeedButton(p);
        b->SetName(nome);
        b->SetCaption(QStringLiteral("..."));
        b->SetHint(QStringLiteral("Listagem"));
        return b;
    };
    // Adds the listing button and the description edit to a bound code edit, returning the code
    // edit and filling the other two through the reference parameters. Object names come from the
    // suffix: "Vei" gives "bbVei" and "EditVeiDes".
    auto lookup = [&](const QString &nome, const QString &campo, int linha, const QString &rotulo,
                      const QString &sufixo, TSpeedButton *&botao, TEdit *&des) {
        TDBEdit *e = dbEdit(nome, campo, linha, rotulo);
        botao = lista(QStringLiteral("bb") + sufixo);
        grade->addWidget(botao, linha, 2);
        des = descricao(QStringLiteral("Edit") + sufixo + QStringLiteral("Des"));
        grade->addWidget(des, linha, 3);
        TCompCtrl::Cria(e)->AceitarNumeros();
        return e;
    };
    DBEditCarNum = dbEdit(QStringLiteral("DBEditCarNum"), QStringLiteral("carnum"), 0,
                          QStringLiteral("Número"));
    DBEditCarNum->SetReadOnly(true);
    DBEditCarNum->SetTabStop(false);
    DBEdit7 = lookup(QStringLiteral("DBEdit7"), QStringLiteral("carveicod"), 1,
                     QStringLiteral("Veículo"), QStringLiteral("Vei"), bbVei, EditVeiDes);
    DBEdit8 =
        lookup(QStringLiteral("DBEdit8"), QStringLiteral("carparcod"), 2,
               QStringLiteral("Transportadora"), QStringLiteral("Transp"), bbTransp, EditTranspDes);
    DBEdit9 = lookup(QStringLiteral("DBEdit9"), QStringLiteral("carmotparcod"), 3,
                     QStringLiteral("Motorista"), QStringLiteral("Mot"), bbMot, EditMotDes);
    grade->setColumnStretch(3, 1);

    auto *lado = new QGridLayout;
    cabecalho->addLayout(lado, 2);
    EditCapacidade = descricao(QStringLiteral("EditCapacidade"));
    EditVolume = descricao(QStringLiteral("EditVolume"));
    lado->addWidget(Rotulo(p, QStringLiteral("Capacidade")), 0, 0);
    lado->addWidget(EditCapacidade, 0, 1);
    lado->addWidget(Rotulo(p, QStringLiteral("Volume Total")), 0, 2);
    lado->addWidget(EditVolume, 0, 3);
    DtIDataCar = new TDateTimePicker(p);
    DtIDataCar->SetName(QStringLiteral("DtIDataCar"));
    lado->addWidget(Rotulo(p, QStringLiteral("Data do Carregamento")), 1, 0);
    lado->addWidget(DtIDataCar, 1, 1);
    EditUF = new TEdit(p);
    EditUF->SetName(QStringLiteral("EditUF"));
    EditUF->SetMaxLength(2);
    EditUF->setMaximumWidth(40);
    lado->addWidget(Rotulo(p, QStringLiteral("UF")), 2, 0);
    lado->addWidget(EditUF, 2, 1);
    EditMunCod = new TEdit(p);
    EditMunCod->SetName(QStringLiteral("EditMunCod"));
    EditMunCod->setMaximumWidth(90);
    bbFMun = lista(QStringLiteral("bbFMun"));
    EditMunDes = descricao(QStringLiteral("EditMunDes"));
    auto *municipio = new QHBoxLayout;
    municipio->addWidget(EditMunCod);
    municipio->addWidget(bbFMun);
    municipio->addWidget(EditMunDes, 1);
    lado->addWidget(Rotulo(p, QStringLiteral("Município")), 3, 0);
    lado->addLayout(municipio, 3, 1, 1, 3);
    bbSelNF = new TSpeedButton(p);
    bbSelNF->SetName(QStringLiteral("bbSelNF"));
    bbSelNF->SetCaption(QStringLiteral("Selecionar Notas"));
    bbSelAb = new TSpeedButton(p);
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetCaption(QStringLiteral("Outras Notas"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(bbSelNF);
    botoes->addWidget(bbSelAb);
    botoes->addStretch();
    lado->addLayout(botoes, 4, 0, 1, 4);
    lado->setColumnStretch(3, 1);

    QNotas = new TQuery(&dbvux(), this);
    QNotas->setObjectName(QStringLiteral("QNotas"));
    // A Post on a row therefore changes only the list in memory, which lets ticks and order
    // numbers be edited freely before the save.
    QNotas->SetCachedUpdates(true);
    // The list is never written back; rows come only from the search dialog.
    QNotas->BeforeInsert = [this](TDataSet &) {
        // IncluirDaBusca raises incluindo_ just around its Append; an insert from anywhere else,
        // such as the grid's own new row, is silently aborted.
        if (!incluindo_)
            Abort();
    };
    // An invoice is left out by unmarking it, not by deleting its row: the save needs the unmarked
    // rows too.
    QNotas->BeforeDelete = [](TDataSet &) { Abort(); };
    DsNotas = new TDataSource(this);
    DsNotas->SetDataSet(QNotas);
    DsNotas->SetAutoEdit(false);
    // "check" has to stay the first column: the marking setup, the title click and the title
    // caption all address it as Items(0).
    DBGridNotas = CriaGradeColunas(p, QStringLiteral("DBGridNotas"), DsNotas,
                                   {{"check", " ", 20},
                                    {"nf_car_ordenacao", "Ordem", 45},
                                    {"nfnum", "número", 65},
                                    {"nfserie", "série", 40},
                                    {"nfparcod", "cliente", 60},
                                    {"pardes", "descrição", 220},
                                    {"parfan", "Fantasia", 150},
                                    {"end", "Endereço", 230},
                                    {"nfdemi", "Dt. Emi", 80},
                                    {"opnfcod", "Opnf", 45},
                                    {"opnftopnfcod", "Tipo", 40},
                                    {"nfvc", "Valor", 85},
                                    {"mundes", "Município", 140},
                                    {"munufsigla", "UF", 30}});
    // The grid as a whole accepts editing; which cells really do is decided field by field in
    // AbrirNotas.
    DBGridNotas->SetReadOnly(false);
    v->addWidget(DBGridNotas, 1);
    Grade = TGridCustomizado::Create(DBGridNotas);
    Grade->DefinirColunaMarcacao(DBGridNotas->Columns().Items(0));
    Grade->DefinirBusca(QStringLiteral("Busca de Documentos"),
                        QStringLiteral("Documento não encontrado."));
    // Keeps the totals in step with single ticks: marking a row adds its volume, weight and value,
    // unmarking it takes the same figures away.
    Grade->AoMarcar = [this](TDataSet &linha, bool marcado) {
        AjustarTotais(marcado ? 1 : -1, linha.FieldByName(QStringLiteral("nfvol")).AsFloat(),
                      linha.FieldByName(QStringLiteral("nfpesob")).AsFloat(),
                      linha.FieldByName(QStringLiteral("nfvc")).AsFloat());
    };
    DBGridNotas->OnDblClick = [this](QObject *s) { DBGridNotasDblClick(s); };
    DBGridNotas->OnTitleClick = [this](TColumn *col) { DBGridNotasTitleClick(col); };

    auto *totais = new TGroupBox(QStringLiteral("Totais do Carregamento"), p);
    auto *t = new QHBoxLayout(totais);
    // Each tuple carries the address of a label member, so the loop creates the label and stores
    // it in the form for MostraTotais to fill.
    for (auto [texto, nome, alvo] : {std::tuple{"Qtde:", "LabelQtde", &LabelQtde},
                                     std::tuple{"Valor:", "LabelValor", &LabelValor},
                                     std::tuple{"Peso:", "LabelPeso", &LabelPeso},
                                     std::tuple{"Volume:", "LabelVolume", &LabelVolume}}) {
        t->addWidget(Rotulo(totais, QString::fromUtf8(texto)));
        *alvo = Rotulo(totais, QString(), QString::fromLatin1(nome));
        t->addWidget(*alvo);
        t->addSpacing(20);
    }
    t->addStretch();
    v->addWidget(totais);

    // Lookups: description by code (kind 1) and listing (kind 2), from RetornaSQL.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQL(s, tipo, texto);
    };
    // The vehicle's and the driver's listings are titled by the sales module's registers.
    TCriadorLookup::Create(DBEdit7, {EditVeiDes, EditCapacidade, EditVolume}, bbVei, sql)
        ->DefinirFonteListagem(dm->DsVei);
    TCriadorLookup::Create(DBEdit8, {EditTranspDes}, bbTransp, sql);
    TCriadorLookup::Create(DBEdit9, {EditMotDes}, bbMot, sql)->DefinirFonteListagem(dm->DsMot);
    TCriadorLookup::Create(EditMunCod, {EditMunDes}, bbFMun, sql);
    // A code typed in the vehicle edit shows only the description: capacity and volume come
    // with the listing.
    dm->QueryCar->FieldByName(QStringLiteral("carveicod")).OnChange = {
        this, [this](TField &) {
            // While the listing button has the focus, the change is taken as a choice from the
            // listing, whose capacity and volume must not be wiped. Outside editing, the field
            // changes only because another record is shown.
            if (!QueryCar()->EmEdicao() || bbVei->hasFocus())
                return;
            EditCapacidade->Clear();
            EditVolume->Clear();
        }};
    // A municipality chosen under one state must not remain in the filter after the state changes,
    // so code and description are both emptied.
    EditUF->OnChange = [this](QObject *) {
        EditMunCod->Clear();
        EditMunDes->Clear();
    };
    bbSelNF->OnClick = {this, &TFormCarNf::bbSelNFClick};
    bbSelAb->OnClick = {this, &TFormCarNf::bbSelAbClick};

    // The callback is stored in the data module and may be called after this screen is gone; the
    // guarded pointer then turns it into a no-op.
    QPointer<TFormCarNf> self(this);
    TContextoCarregamento contexto;
    contexto.Origem = TContextoCarregamento::PorNotas;
    contexto.AbrirNotas = [self] {
        if (self)
            self->AbrirNotas();
    };
    // Replaces the whole context, including any invoice list or origin left there before; from
    // here on the data module sees the loading as built from invoices.
    dm->ContextoCarregamento = contexto;
    DtIDataCar->SetDateTime(DataHoraServidor());
    MostraTotais();
}

TFormCarNf::~TFormCarNf()
{
    // The loading is left to the other loading screen when that one subscribed after this one.
    if (TDMVen *dm = DMVen; dm && dm->TelaInscrita(dm->QueryCar) == this) {
        // Releases what the constructor and FormCreate left in the data module. The OnChange
        // handler matters most: it captures this form, so leaving it would call into a destroyed
        // object at the next vehicle change.
        dm->CancelaInscricaoTela(dm->QueryCar, this);
        dm->ContextoCarregamento = TContextoCarregamento();
        dm->QueryCar->FieldByName(QStringLiteral("carveicod")).OnChange = {};
    }
}

TQuery *TFormCarNf::QueryCar() const
{
    return ObtemDMVen()->QueryCar;
}

void TFormCarNf::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The rights go in the order insert, delete, alter; swapping two of them would still compile.
    ObtemDMVen()->InscreveTela(QueryCar(), this, DireitoIncluirTela(), DireitoExcluirTela(),
                               DireitoAlterarTela());
}

void TFormCarNf::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The data module's state rules for the loading as it stands.
    if (TDataSource *fonte = ObtemDMVen()->DsCar; fonte->OnStateChange)
        fonte->OnStateChange(fonte);
    // Comes after the state rules have run, and fills the list for whatever state the shared
    // loading is in when the screen appears.
    AbrirNotas();
}

// Answers all four lookups. Kind 1 finds one description by exact code, otherwise the statement is
// a listing searched by description with "like". An object that isn't one of the known edits or
// buttons leaves `sql` as it came.
void TFormCarNf::RetornaSQL(QObject *edit, int tipo, QString &sql)
{
    // The request can come from the edit or from its listing button, so each button is first
    // mapped to its edit and the statements are chosen once.
    QObject *e = edit;
    if (e == bbVei)
        e = DBEdit7;
    else if (e == bbTransp)
        e = DBEdit8;
    else if (e == bbMot)
        e = DBEdit9;
    else if (e == bbFMun)
        e = EditMunCod;
    // After the code, the vehicle listing returns veides, vei_capacidade and vei_volume, in the
    // same order as the three edits given to its lookup in the constructor. Kind 1 returns the
    // description alone.
    if (e == DBEdit7)
        sql = tipo == 1 ? QStringLiteral("select veides from vei where veicod = :0")
                        : QStringLiteral("select veicod,veides,vei_capacidade,vei_volume from vei "
                                         "where veides like :0 order by veides");
    else if (e == DBEdit8)
        sql = tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod = parcod "
                                         "and parsit='A' and fortforcod = 'TR' and parcod = :0")
                        : QStringLiteral("select forparcod,pardes from forn join par on "
                                         "forparcod = parcod and parsit='A' and fortforcod = "
                                         "'TR' and pardes like :0 order by pardes");
    else if (e == DBEdit9)
        sql = tipo == 1 ? QStringLiteral("select pardes from par where parcod = :0 and "
                                         "parsit='A'")
                        : QStringLiteral("select motparcod,pardes from mot join par on motparcod "
                                         "= parcod and parsit='A' and pardes like :0 order by "
                                         "pardes");
    else if (e == EditMunCod) {
        // The state condition below applies to both kinds: with "SP" in EditUF, a code belonging
        // to another state finds no description.
        sql = tipo == 1 ? QStringLiteral("select mundes from mun where muncod=:0")
                        : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                         "like :0");
        // Only two letters reach the statement (UFValida), never the typed text as such.
        const QString uf = UFValida(EditUF->Text());
        if (!uf.isEmpty())
            sql += QStringLiteral(" and munufsigla='") + uf + QLatin1Char('\'');
        // Has to be appended last, because the state condition still belongs to the "where" part.
        if (tipo != 1)
            sql += QStringLiteral(" order by mundes");
    }
}

TFiltroNotasCarregamento TFormCarNf::Filtro() const
{
    TFiltroNotasCarregamento f;
    // An empty or non-numeric code turns into 0 here.
    f.Municipio = EditMunCod->Text().trimmed().toInt();
    f.UF = EditUF->Text().trimmed();
    return f;
}

// Reopens the list according to the loading's state: its own invoices when browsing, the free ones
// for a new loading, both when altering. Reopening discards ticks and order numbers not yet saved,
// so it belongs at a change of state or filter, not in the middle of marking.
void TFormCarNf::AbrirNotas()
{
    TQuery &car = *QueryCar();
    TListaNotasCarregamento lista = TListaNotasCarregamento::Carregamento;
    if (car.State() == dsInsert)
        lista = TListaNotasCarregamento::Livres;
    else if (car.State() == dsEdit)
        lista = TListaNotasCarregamento::CarregamentoELivres;
    // A closed or empty QueryCar gives code 0, which stands for "no loading" throughout this form.
    const int carcod =
        car.Active() && !car.IsEmpty() ? car.FieldByName(QStringLiteral("carcod")).AsInteger() : 0;
    const TConsultaNotasCarregamento consulta =
        ConsultaNotasCarregamento(lista, carcod, Sessao.CodigoEmpresa, Filtro());
    QNotas->Close();
    QNotas->SQL().SetText(consulta.Sql);
    QNotas->Params().SetValues(consulta.Parametros);
    QNotas->Open();
    const bool editando = car.EmEdicao();
    // While the loading is being edited, only the tick and the order number may be changed; in
    // browse state every field is locked. IncluirDaBusca has to lift these locks to fill a new
    // row.
    for (int i = 0; i < QNotas->FieldCount(); ++i) {
        TField &f = QNotas->Fields(i);
        f.SetReadOnly(!editando || (f.FieldName() != QLatin1String("check") &&
                                    f.FieldName() != QLatin1String("nf_car_ordenacao")));
    }
    QNotas->FieldByName(QStringLiteral("nfvc")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // This caption is what DBGridNotasTitleClick reads to choose between marking and unmarking. It
    // starts empty when editing, so the first click on the title marks everything.
    DBGridNotas->Columns().Items(0)->Title().SetCaption(
        lista == TListaNotasCarregamento::Carregamento && carcod > 0 ? Marcado : QString());
    // The remembered loadings belong to rows added from the search dialog, and those rows went
    // away with the old list.
    carregamentoListado_.clear();
    LeTotaisCarregamento();
}

// Sets the starting point that later ticks add to or subtract from. It reads the sums from the
// loading's own record instead of walking the rows.
void TFormCarNf::LeTotaisCarregamento()
{
    // A saved loading starts from its invoices as stored; a new one from nothing.
    totais_.Zerar();
    TQuery &car = *QueryCar();
    if (car.Active() && !car.IsEmpty() && car.State() != dsInsert &&
        car.FieldByName(QStringLiteral("carcod")).AsInteger() > 0) {
        totais_.Qtde = car.FieldByName(QStringLiteral("Qtde")).AsInteger();
        totais_.Valor = car.FieldByName(QStringLiteral("Valor")).AsFloat();
        totais_.Peso = car.FieldByName(QStringLiteral("Peso")).AsFloat();
        totais_.Volume = car.FieldByName(QStringLiteral("Volume")).AsFloat();
    }
    MostraTotais();
}

void TFormCarNf::MostraTotais()
{
    // The count is padded to five digits: 7 invoices show as 00007.
    LabelQtde->SetCaption(FormatFloat(QStringLiteral("00000"), totais_.Qtde));
    LabelValor->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.Valor));
    LabelPeso->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.Peso));
    LabelVolume->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.Volume));
}

// The operation is 1 to add an invoice and -1 to take one away. The three figures are all doubles
// in the order volume, weight, value, so the compiler won't catch a swapped pair.
void TFormCarNf::AjustarTotais(int operacao, double volume, double peso, double valor)
{
    totais_.AjustarTotais(operacao, volume, peso, valor);
    MostraTotais();
}

void TFormCarNf::VerificarNotasMarcadas()
{
    bool marcada = false;
    // The lambda stores the result and answers its opposite, so the walk stops at the first marked
    // row. A closed list leaves `marcada` false and is refused like a list without ticks.
    if (QNotas->Active())
        PercorreNotas(*QNotas, [&] { return !(marcada = LinhaMarcada(*QNotas)); });
    if (!marcada)
        throw Exception(QStringLiteral("Marque ao menos uma nota fiscal"));
}

void TFormCarNf::DBGridNotasDblClick(QObject *)
{
    if (!QueryCar()->EmEdicao() || !QNotas->Active() || QNotas->IsEmpty())
        return;
    // The totals aren't touched here; that is the job of the AoMarcar handler set in the
    // constructor.
    Grade->InverterMarcacao();
}

// On the "check" column during editing, a click marks or unmarks the whole list; on another
// column, or outside editing, it opens the search by that column.
void TFormCarNf::DBGridNotasTitleClick(TColumn *coluna)
{
    if (!QNotas->Active())
        return;
    if (coluna != DBGridNotas->Columns().Items(0) || !QueryCar()->EmEdicao()) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    // A row still being edited is posted first, so that its tick and order number are settled
    // before the walk leaves it.
    if (QNotas->State() == dsEdit)
        QNotas->Post();
    // The direction comes from the caption, not from the rows. An empty title marks all and
    // becomes "X"; the next click unmarks all and leaves a blank, which again means "mark" for the
    // click after that.
    const bool marcar = coluna->Title().Caption() != Marcado;
    coluna->Title().SetCaption(marcar ? Marcado : QStringLiteral(" "));
    // Unmarking everything must end at zero, so the totals are cleared once and the walk doesn't
    // subtract row by row.
    if (!marcar) {
        totais_.Zerar();
        MostraTotais();
    }
    PercorreNotas(*QNotas, [&] {
        // Rows already in the wanted state are skipped, or their figures would be counted twice.
        // With one row of 100 already marked and two unmarked rows of 50 and 30, the total goes
        // from 100 to 180.
        if (LinhaMarcada(*QNotas) == marcar)
            return true;
        QNotas->Edit();
        QNotas->FieldByName(QStringLiteral("check")).SetAsString(marcar ? Marcado : QString());
        QNotas->Post();
        if (marcar)
            AjustarTotais(1, QNotas->FieldByName(QStringLiteral("nfvol")).AsFloat(),
                          QNotas->FieldByName(QStringLiteral("nfpesob")).AsFloat(),
                          QNotas->FieldByName(QStringLiteral("nfvc")).AsFloat());
        return true;
    });
}

// Identifies an invoice by number, series, company and partner, for example "123|1|1|45". The
// separator keeps 12 with 3 apart from 1 with 23, and trimming makes padded text match. It must
// give the same key for rows of QNotas and of the search dialog, since the two are compared.
QString TFormCarNf::ChaveNota(const TDataSet &linha)
{
    QStringList partes;
    for (const char *campo : {"nfnum", "nfserie", "nfempparcod", "nfparcod"})
        partes << linha.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
    return partes.join(QLatin1Char('|'));
}

// Adds one invoice from the search dialog to the list, already marked. It returns false, changing
// nothing, when the invoice is already listed, even if that row is unmarked.
bool TFormCarNf::IncluirDaBusca(const TDataSet &linha)
{
    const QString chave = ChaveNota(linha);
    bool presente = false;
    // The comparison is evaluated before the assignment, so `presente` receives its result and the
    // walk ends at the first match.
    PercorreNotas(*QNotas, [&] { return !(presente = ChaveNota(*QNotas) == chave); });
    if (presente)
        return false;
    incluindo_ = true;
    try {
        QNotas->Append();
        for (int i = 0; i < QNotas->FieldCount(); ++i) {
            TField &f = QNotas->Fields(i);
            // AbrirNotas left most fields read-only, so each lock is lifted for the one write and
            // then put back as it was.
            const bool somenteLeitura = f.ReadOnly();
            f.SetReadOnly(false);
            // The tick is forced whatever the source row holds; the other fields are matched by
            // name, and one that the source lacks is left unfilled.
            if (f.FieldName() == QLatin1String("check"))
                f.SetAsString(Marcado);
            else if (const TField *origem = linha.FindField(f.FieldName()))
                f.SetValue(origem->Value());
            f.SetReadOnly(somenteLeitura);
        }
        QNotas->Post();
    } catch (...) {
        // The permission to insert must not survive a failure, and the half-filled row is
        // cancelled before the error goes on to the caller.
        incluindo_ = false;
        if (QNotas->State() == dsInsert)
            QNotas->Cancel();
        throw;
    }
    incluindo_ = false;
    const TField &carregamento = linha.FieldByName(QStringLiteral("nfpvcarcod"));
    // Remembers which loading the invoice was on when it was picked, 0 if none. The save passes it
    // on as CarregamentoListado, and it is kept outside the row under the invoice's key.
    carregamentoListado_.insert(chave, carregamento.IsNull() ? 0 : carregamento.AsInteger());
    // The tick was written straight into the field, so the invoice is added to the totals here.
    AjustarTotais(1, linha.FieldByName(QStringLiteral("nfvol")).AsFloat(),
                  linha.FieldByName(QStringLiteral("nfpesob")).AsFloat(),
                  linha.FieldByName(QStringLiteral("nfvc")).AsFloat());
    return true;
}

// Insert needs an open query, so a closed one is first opened with code 0, meaning no loading.
void TFormCarNf::tbNovoClick(QObject *)
{
    TQuery &car = *QueryCar();
    if (!car.Active())
        ReabreCarregamento(0);
    car.Insert();
}

void TFormCarNf::tbAlterarClick(QObject *)
{
    TQuery &car = *QueryCar();
    if (car.Active() && !car.IsEmpty())
        car.Edit();
}

// The parameters are positional: first the loading's code, then the company of the session. The
// query is closed first so that the new values take effect on opening.
void TFormCarNf::ReabreCarregamento(int carcod)
{
    TQuery &car = *QueryCar();
    car.Close();
    car.Params()[0].SetAsInteger(carcod);
    car.Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    car.Open();
}

// Settles pending edits, checks the ticks, copies the list and date into the shared context and
// only then posts the loading. An error is shown to the user here instead of leaving the handler.
void TFormCarNf::tbGravarClick(QObject *)
{
    TQuery &car = *QueryCar();
    if (!car.EmEdicao())
        return;
    // The list handed to the save is this click's only: no later post finds it.
    struct TLimpaNotas
    {
        ~TLimpaNotas() { ObtemDMVen()->ContextoCarregamento.Notas.clear(); }
    } limpa;
    // Tells a failure of the post from one before it. When no invoice is ticked, for instance, the
    // message appears with `postado` still false, and the loading, which never left editing, needs
    // no restoring.
    bool postado = false;
    try {
        RegistraDigitado(&car);
        if (QNotas->State() == dsEdit)
            QNotas->Post();
        VerificarNotasMarcadas();
        // The list as the save takes it: every row, marked or not, with the loading it was on
        // when it came into the list.
        TContextoCarregamento &contexto = ObtemDMVen()->ContextoCarregamento;
        // Starts from an empty list, so rows of an earlier save can't be mixed with these.
        contexto.Notas.clear();
        PercorreNotas(*QNotas, [&] {
            TContextoCarregamento::TNota n;
            n.Numero = QNotas->FieldByName(QStringLiteral("nfnum")).AsInteger();
            n.Serie = QNotas->FieldByName(QStringLiteral("nfserie")).AsString();
            n.Empresa = QNotas->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
            n.Parceiro = QNotas->FieldByName(QStringLiteral("nfparcod")).AsInteger();
            n.Marcada = LinhaMarcada(*QNotas);
            n.Ordenacao = QNotas->FieldByName(QStringLiteral("nf_car_ordenacao")).AsInteger();
            // Only rows that came through IncluirDaBusca have an entry; any other row is passed
            // with 0.
            n.CarregamentoListado = carregamentoListado_.value(ChaveNota(*QNotas), 0);
            contexto.Notas << n;
            return true;
        });
        contexto.DtIDataCar = DtIDataCar->Date();
        // Set just before the post, so that an exception thrown inside it already finds the flag
        // raised.
        postado = true;
        car.Post();
        // Reached only after a successful post, when the loadings remembered for the added rows no
        // longer describe where they are.
        carregamentoListado_.clear();
    } catch (const EAbort &) {
        // The data module showed why; the loading stays in editing with the list as it was.
        if (postado)
            VoltaEdicaoAposFalha(&car);
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        if (postado)
            VoltaEdicaoAposFalha(&car);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCarNf::tbExcluirClick(QObject *)
{
    // Every loading of this screen is invoiced: the data module's delete check refuses it.
    TQuery &car = *QueryCar();
    if (!car.Active() || car.IsEmpty())
        return;
    try {
        // An Abort ends quietly here; any other exception goes on to the caller.
        car.Delete();
    } catch (const EAbort &) {
    }
}

void TFormCarNf::tbBuscarClick(QObject *)
{
    // This company setting decides whether loadings with a row of status 'MP' in cars may be
    // found: "S" includes them, any other value adds the "not exists" condition below.
    const bool incluiMapeado =
        RetornaValorSQL(QStringLiteral("select confexccarmap from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    // The code is cast to text so that "like" can search part of it. Only loadings of the
    // session's company with at least one 'FT' row in cars are offered, those with carsta 'EX' are
    // left out, and the highest codes come first.
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" and cast(carcod as varchar(254)) like :0 and exists (select 1 from cars "
                       "where carscarcod = carcod and carscarempparcod = carempparcod and "
                       "carscarsta = 'FT') and carsta <> 'EX' ") +
        (incluiMapeado ? QString()
                       : QStringLiteral("and not exists (select 1 from cars where carscarcod = "
                                        "carcod and carscarempparcod = carempparcod and "
                                        "carscarsta = 'MP') ")) +
        QStringLiteral("order by carcod desc");
    if (PesquisaRegistro(sql, ObtemDMVen()->DsCar, nullptr, true))
        DBGridNotas->Columns().Items(0)->Title().SetCaption(Marcado);
}

// Prints the loading's map in the layout set for the loading's own company, which is read from the
// record and not from the session. Without listed invoices nothing is printed.
void TFormCarNf::tbImprimirClick(QObject *)
{
    if (!QNotas->Active() || QNotas->IsEmpty())
        return;
    TQuery &car = *QueryCar();
    const int carcod = car.FieldByName(QStringLiteral("carcod")).AsInteger();
    const int empresa = car.FieldByName(QStringLiteral("carempparcod")).AsInteger();
    const int layout =
        RetornaValorSQL(QStringLiteral("select coalesce(confmapcarlay, 0) from conf where "
                                       "confempparcod = :0"),
                        empresa)
            .AsInteger();
    try {
        // Layout 5 has its own routine and returns before the printer choice; every other value
        // goes through the layout 0 routine below.
        if (layout == 5) {
            ImprimeMapaCarregamentoLayout5(empresa, carcod);
            return;
        }
        Variant saida;
        EscolheImpressora(QString(), QString(), saida);
        // No array means that no printer was chosen, so the method leaves before any button is
        // disabled.
        if (!saida.IsArray())
            return;
        const QList<TToolButton *> botoes = {tbNovo,   tbAlterar,  tbGravar, tbExcluir,
                                             tbBuscar, tbImprimir, tbImprRom};
        // Keeps these actions from being started again while the map is printing.
        for (TToolButton *b : botoes)
            b->SetEnabled(false);
        struct TRestauraToolbar
        {
            // Runs after an error too. It calls the data module's state rules instead of enabling
            // every button, because which ones may be used depends on the loading's state.
            ~TRestauraToolbar()
            {
                if (TDataSource *fonte = ObtemDMVen()->DsCar; fonte->OnStateChange)
                    fonte->OnStateChange(fonte);
            }
        } restaura;
        TAguardeEscopo aguarde(1);
        ImprimeMapaSeparacaoLayout0(empresa, carcod, {}, saida[0].AsString(), true);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCarNf::tbImprRomClick(QObject *)
{
    TQuery &car = *QueryCar();
    if (!car.Active() || car.IsEmpty())
        return;
    try {
        // The manifest slot sets the program-wide rights before it opens the screen.
        AbreRomaneioCarregamento(car.FieldByName(QStringLiteral("carcod")).AsInteger());
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCarNf::tbFaturarCarregamentoClick(QObject *)
{
    MostrarForm(FormFat);
}

void TFormCarNf::bbSelNFClick(QObject *)
{
    // Applies the state and municipality typed in the filter, which have no effect on the list
    // until it is reopened; ticks not yet saved are lost.
    AbrirNotas();
}

void TFormCarNf::bbSelAbClick(QObject *)
{
    if (!QueryCar()->EmEdicao() || !QNotas->Active())
        return;
    // The dialog may append rows to QNotas through IncluirDaBusca, so a pending edit is closed
    // before it opens.
    if (QNotas->State() == dsEdit)
        QNotas->Post();
    TFormBuscaNotasCar *busca = CreateForm<TFormBuscaNotasCar>();
    QPointer<TFormBuscaNotasCar> guarda(busca);
    busca->SetDestino(this);
    busca->ShowModal();
    // The dialog may already have been destroyed while it was open; the guarded pointer prevents a
    // second delete.
    if (guarda)
        delete busca;
}
