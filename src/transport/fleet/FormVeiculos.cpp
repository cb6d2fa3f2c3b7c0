/*
 * Builds the vehicle screen with two pages, one to edit a vehicle and one to search the fleet by
 * optional filters. The record lives in the TDMVei module, reached through ObtemDataSource, while
 * the search page has its own data source and result, so a search does not move the record being
 * edited. Lookups on both pages share RetornaSQL, which finds the statement from the code field
 * that asks. Saving checks the plate and the five codes before handing over to the controller, and
 * state and record events keep buttons and descriptions up to date.
 */
#include "transport/fleet/FormVeiculos.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "transport/fleet/DMVei.h"

#include <QGridLayout>

QPointer<TFormVeiculos> FormVeiculos;

namespace {

// The five lookups of a vehicle: the statement of the description by code (":0") and the
// listing ("like :0").
struct TLookupVeiculo
{
    const char *Codigo;
    const char *Listagem;
};

// These values are the positions in the Lookups table below and must keep its order. For example,
// lkMotorista is 2 and selects the third entry. A new lookup needs a new value and a new entry at
// the same place.
enum { lkUF, lkEmpresa, lkMotorista, lkCategoria, lkCombustivel };

// The company and driver entries both return parcod, the party's code, because emp and mot are
// joined to par by it. The vehicle columns veiempparcod and veimotcod hold that same code.
const TLookupVeiculo Lookups[] = {
    {"select ufdes as Descricao from uf where ufsigla = :0",
     "select ufsigla as Código, ufdes as Descricao from uf where ufdes like :0 order by ufdes"},
    {"select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ",
     "select parcod as Código, pardes as Nome from emp join par on parcod = empparcod where "
     "pardes like :0 order by pardes"},
    {"select pardes as motorista from par join mot on motparcod =:0 and motparcod = parcod",
     "select parcod as Código, pardes as Nome from par join mot on motparcod = parcod where "
     "pardes like :0 order by pardes"},
    {"select categfrotades as Descricao from categoriafrota where categfrotacod = :0",
     "select categfrotacod as Código, categfrotades as Descricao from categoriafrota where "
     "categfrotades like :0 order by categfrotades"},
    {"select comdes as Descrição from combustivel where comcod =:0 ",
     "select comcod as Código, comdes as Descrição from combustivel where comdes like :0 order by "
     "comdes"},
};

} // namespace

TFormVeiculos::TFormVeiculos(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormVeiculos"));
    SetCaption(QStringLiteral("Manutenção de Veículos"));
    SetKeyPreview(true);
    resize(900, 520);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("MANUTENÇÃO DE VEÍCULOS [v23.12.15.01]");
    c.DicaListagem = QStringLiteral("Listagem de Veículos");
    c.PainelCodigo = pcBarra;
    c.TituloListagem = QStringLiteral("Veículos");
    c.SQLListagem = QStringLiteral("select veicod,veides from vei order by veides");
    MontaCadastro(*this, c);
    tbGravar->OnClick = {this, &TFormVeiculos::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormVeiculos::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormVeiculos::tbBuscarClick};

    // This call guarantees that dm_ exists from here on. The button handlers use dm_ without
    // testing it and rely on that.
    TDataSource *fonte = ObtemDataSource();
    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabSheetCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabSheetConsulta = PageControl1->AddPage(QStringLiteral("Consulta"));
    auto sqlLookup = [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); };

    // Collects code field and lookup kind for both pages and is copied to lookups_ once they are
    // built. Until then RetornaSQL finds no sender and supplies no statement.
    QHash<QObject *, int> lookups;
    {
        QWidget *p = TabSheetCadastro;
        auto *g = new QGridLayout(p);
        int l = 0;
        auto linha = [&](const QString &rotulo, QWidget *w) {
            g->addWidget(new TLabel(rotulo, p), l, 0);
            g->addWidget(w, l++, 1, Qt::AlignLeft);
        };
        auto edit = [&](const char *nome, const char *campo, int largura) {
            return NovoDBEdit(p, nome, fonte, campo, 0, largura);
        };
        // Creates code edit, button and description in one row and stores them in the members
        // passed by reference. The row spans columns 1 to 3, so a long description does not
        // stretch the narrow columns used by the paired fields further down.
        auto lookup = [&](const QString &rotulo, int tipo, const char *nome, const char *campo,
                          TDBEdit *&codigo, TEdit *&descricao, TSpeedButton *&botao) {
            codigo = NovoDBEdit(p, nome, fonte, campo, 0, 70, false);
            botao = NovoBotaoLista(p, (QByteArray("bb") + nome).constData(),
                                   QStringLiteral("Listagem"));
            descricao = NovaDescricao(p, (QByteArray("Edit") + nome).constData());
            // Codes are limited to numbers except for the state, whose key is its letters
            // (ufsigla).
            TCriadorLookup::Create(codigo, {descricao}, botao, sqlLookup)
                ->SetFiltrarNumeros(tipo != lkUF);
            lookups.insert(codigo, tipo);
            g->addWidget(new TLabel(rotulo, p), l, 0);
            g->addLayout(LinhaControles({codigo, botao, descricao}), l++, 1, 1, 3);
        };
        DBEditDescricao = edit("DBEditDescricao", "veides", 360);
        linha(QStringLiteral("Descrição"), DBEditDescricao);
        DBEditPlaca = edit("DBEditPlaca", "veiplaca", 110);
        linha(QStringLiteral("Placa"), DBEditPlaca);
        lookup(QStringLiteral("UF"), lkUF, "DBEditUF", "veiufplaca", DBEditUF, EditUFDes, bbUF);
        lookup(QStringLiteral("Empresa"), lkEmpresa, "DBEditEmpresa", "veiempparcod", DBEditEmpresa,
               EditEmpresaDes, bbEmpresa);
        lookup(QStringLiteral("Motorista"), lkMotorista, "DBEditMotorista", "veimotcod",
               DBEditMotorista, EditMotoristaDes, bbMotorista);
        lookup(QStringLiteral("Categoria Frota"), lkCategoria, "DBEditCategoria",
               "veicategfrotacod", DBEditCategoria, EditCategoriaDes, bbCategoria);
        lookup(QStringLiteral("Combustivel"), lkCombustivel, "DBEditCombustivel", "veicombustivel",
               DBEditCombustivel, EditCombustivelDes, bbCombustivel);
        // The rest two by two.
        int coluna = 0;
        // Places label and control in columns 0 and 1, then the next pair in columns 2 and 3, and
        // moves to a new row only after the second. Capacidade goes left and Volume right on one
        // row, and RNTC starts the next.
        auto par = [&](const QString &rotulo, QWidget *w) {
            g->addWidget(new TLabel(rotulo, p), l, coluna);
            g->addWidget(w, l, coluna + 1, Qt::AlignLeft);
            coluna = coluna == 0 ? 2 : 0;
            if (coluna == 0)
                ++l;
        };
        DBEditCapacidade = edit("DBEditCapacidade", "vei_capacidade", 110);
        par(QStringLiteral("Capacidade"), DBEditCapacidade);
        DBEditVolume = edit("DBEditVolume", "vei_volume", 110);
        par(QStringLiteral("Volume"), DBEditVolume);
        par(QStringLiteral("RNTC"), edit("DBEditRNTC", "vei_rntc", 200));
        par(QStringLiteral("Modelo"), edit("DBEditModelo", "veimodelo", 300));
        par(QStringLiteral("Renavam"), edit("DBEditRenavam", "veirenavam", 200));
        par(QStringLiteral("Chassi"), edit("DBEditChassi", "veichassi", 200));
        par(QStringLiteral("Max Entregas"), edit("DBEditMaxEntregas", "veimaxqtdeentrega", 80));
        par(QStringLiteral("Max Palets"), edit("DBEditMaxPalets", "veimaxqtdepalet", 80));
        par(QStringLiteral("Aditivo"), edit("DBEditAditivo", "veiaditivo", 300));
        // An odd number of pairs leaves the last row half filled. The nine fields above end with
        // Aditivo on the left and coluna at 2, so the row is advanced here, or the fleet type
        // would land on top of it.
        if (coluna != 0)
            ++l;
        // The radio group stays on the current row without advancing it, because the active box
        // takes columns 2 and 3 of the same row and moves on afterwards. The column stores P or T,
        // not the captions.
        g->addWidget(NovoDBRadio(p, "DBRadioGroupTipoFrota", QStringLiteral("Tipo de Frota"), fonte,
                                 "veitipofrota",
                                 {QStringLiteral("Própria"), QStringLiteral("Terceirizado")},
                                 {QStringLiteral("P"), QStringLiteral("T")}, 2),
                     l, 0, 1, 2, Qt::AlignLeft);
        TDBCheckBox *ativo =
            NovoDBCheck(p, "DBCheckBoxAtivo", fonte, "veiativo", QStringLiteral("Ativo"));
        ativo->SetValueChecked(QStringLiteral("A"));
        ativo->SetValueUnchecked(QStringLiteral("I"));
        g->addWidget(ativo, l++, 2, 1, 2);
        g->setColumnStretch(3, 1);
        g->setRowStretch(l, 1);

        TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
        TCompCtrl::Cria(DBEditPlaca)->AceitarMaiusculas();
        TCompCtrl::Cria(DBEditUF)->AceitarMaiusculas();
        TCompCtrl::Cria(DBEditCapacidade)->AceitarDecimal();
        TCompCtrl::Cria(DBEditVolume)->AceitarDecimal();
    }
    {
        QWidget *p = TabSheetConsulta;
        auto *g = new QGridLayout(p);
        int l = 0;
        auto filtro = [&](const QString &rotulo, int tipo, const char *nome) {
            auto *codigo = new TEdit(p);
            codigo->SetName(QLatin1String(nome));
            codigo->setMaximumWidth(80);
            TSpeedButton *botao = NovoBotaoLista(p, (QByteArray("bb") + nome).constData(),
                                                 QStringLiteral("Listagem"));
            // Filter buttons are enabled here once, since EstadoCRUD1aoMudarDeEstado switches only
            // the five buttons of the registration page and searching does not depend on editing.
            botao->SetEnabled(true);
            TEdit *descricao = NovaDescricao(p, (QByteArray("Des") + nome).constData());
            TCriadorLookup::Create(codigo, {descricao}, botao, sqlLookup)
                ->SetFiltrarNumeros(tipo != lkUF);
            lookups.insert(codigo, tipo);
            g->addWidget(new TLabel(rotulo, p), l, 0);
            g->addLayout(LinhaControles({codigo, botao, descricao}), l++, 1);
            return codigo;
        };
        EditFiltroMotorista =
            filtro(QStringLiteral("Motorista"), lkMotorista, "EditFiltroMotorista");
        EditFiltroCategoria =
            filtro(QStringLiteral("Categoria Frota"), lkCategoria, "EditFiltroCategoria");
        EditFiltroUF = filtro(QStringLiteral("UF"), lkUF, "EditFiltroUF");
        EditFiltroEmpresa = filtro(QStringLiteral("Empresa"), lkEmpresa, "EditFiltroEmpresa");
        EditFiltroPlaca = new TEdit(p);
        EditFiltroPlaca->SetName(QStringLiteral("EditFiltroPlaca"));
        EditFiltroPlaca->setMaximumWidth(110);
        TCompCtrl::Cria(EditFiltroPlaca)->AceitarMaiusculas();
        bbSelecionar = new TSpeedButton(p);
        bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
        bbSelecionar->SetCaption(QStringLiteral("&Selecionar"));
        bbSelecionar->OnClick = {this, &TFormVeiculos::bbSelecionarClick};
        g->addWidget(new TLabel(QStringLiteral("Placa"), p), l, 0);
        g->addLayout(LinhaControles({EditFiltroPlaca, bbSelecionar}), l++, 1);
        // Has no dataset until the first search, so the grid starts without rows.
        dsConsulta_ = new TDataSource(this);
        DBGridConsulta = new TDBGrid(p);
        DBGridConsulta->SetName(QStringLiteral("DBGridConsulta"));
        DBGridConsulta->SetDataSource(dsConsulta_);
        DBGridConsulta->SetReadOnly(true);
        g->addWidget(DBGridConsulta, l, 0, 1, 2);
        g->setRowStretch(l, 1);
        g->setColumnStretch(1, 1);
    }
    lookups_ = lookups;

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // Called by hand once so that the lookup buttons begin in the consultation state, without
    // waiting for the first state event.
    EstadoCRUD1aoMudarDeEstado(tetConsulta);
}

TFormVeiculos::~TFormVeiculos() = default;

TDataSource *TFormVeiculos::ObtemDataSource()
{
    // The data module is created on the first request and reused afterwards, with the form as its
    // owner. Later calls return the same data source, so everything bound to it shares one record.
    if (!dm_)
        dm_ = new TDMVei(this);
    return dm_->DsVei;
}

void TFormVeiculos::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    const auto i = lookups_.constFind(sender);
    // An unknown sender leaves sql as it came. The hash is keyed by the code edit, so a lookup
    // created on another control must be registered with that control.
    if (i == lookups_.constEnd())
        return;
    // Kind 1 asks for the description of one code and kind 2 for the listing. The text is read as
    // UTF-8 because the column aliases contain accents.
    if (tipo == 1)
        sql = QString::fromUtf8(Lookups[*i].Codigo);
    else if (tipo == 2)
        sql = QString::fromUtf8(Lookups[*i].Listagem);
}

void TFormVeiculos::tbGravarClick(QObject *)
{
    try {
        // Shorter plates are refused before anything is saved: ABC123 has 6 characters and stops
        // here, while ABC1234 has 7 and goes on. The focus moves first, so the user is already at
        // the field when the message appears.
        if (DBEditPlaca->Text().size() < 7) {
            DBEditPlaca->SetFocus();
            throw Exception(QStringLiteral("Placa inválida "));
        }
        // The five codes are checked with the same statements their lookups use, and before the
        // save, so an unknown code is reported at its field.
        for (TDBEdit *codigo :
             {DBEditUF, DBEditEmpresa, DBEditMotorista, DBEditCategoria, DBEditCombustivel})
            ValidaCodigoExistente(
                codigo, [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); });
        try {
            Controle()->Gravar();
        } catch (const Exception &e) {
            // The data module first gets the chance to replace a refusal about the plate with its
            // own exception. If it returns, the original exception continues unchanged to the
            // outer handlers.
            dm_->TraduzRecusaPlaca(e);
            throw;
        }
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormVeiculos::tbExcluirClick(QObject *)
{
    // Leaves before reading veides when no vehicle is loaded, so the confirmation is asked only
    // for an actual record.
    if (!dm_->QVei->Active() || dm_->QVei->IsEmpty())
        return;
    ExcluiComConfirmacao(dm_->DsVei, dm_->QVei->FieldByName(QStringLiteral("veides")).AsString(),
                         QStringLiteral("o Veículo"));
}

void TFormVeiculos::tbBuscarClick(QObject *)
{
    PesquisaRegistroCores(
        QStringLiteral("select veicod, veides, veiplaca, veiufplaca, vei_capacidade, "
                       "cast(veiativo as varchar(1)) as Status from vei where veides like :0 "
                       "order by veides"),
        dm_->DsVei, QStringLiteral("Status"), false, true,
        &dm_->QVei->FieldByName(QStringLiteral("veides")), {clRed}, {QStringLiteral("I")});
}

void TFormVeiculos::bbSelecionarClick(QObject *)
{
    // Every filter bound: the statement never carries what was typed.
    QString sql = QStringLiteral(
        "select veicod, veides, veiplaca, parcod, pardes, veiativo, vei_capacidade, vei_volume, "
        "veiufplaca, vei_rntc, veitipofrota, categfrotacod, categfrotades, veiempparcod as "
        "Filial from vei left join par on parcod = veimotcod left join categoriafrota on "
        "categfrotacod = veicategfrotacod where 1 = 1 ");
    QList<Variant> valores;
    // An empty filter adds nothing. Otherwise the parameter takes the current size of the list as
    // its number, and only then is the value appended, so number and position agree. With driver
    // 15 and state SP filled in, the text gets :0 and :1 and the list holds 15 and SP.
    auto condicao = [&](TEdit *filtro, const char *texto, bool inteiro) {
        const QString valor = filtro->Text().trimmed();
        if (valor.isEmpty())
            return;
        sql += QString::fromLatin1(texto).arg(valores.size());
        valores << (inteiro ? Variant(valor.toInt()) : Variant(valor));
    };
    condicao(EditFiltroMotorista, "and parcod = :%1 ", true);
    condicao(EditFiltroCategoria, "and categfrotacod = :%1 ", true);
    condicao(EditFiltroUF, "and veiufplaca = :%1 ", false);
    if (!EditFiltroPlaca->Text().trimmed().isEmpty()) {
        // Matches the typed text anywhere in the plate. Only %1 is replaced by arg, as the other
        // percent signs are not followed by a digit and remain wildcards.
        sql += QStringLiteral("and veiplaca like '%' || :%1 || '%' ").arg(valores.size());
        valores << Variant(EditFiltroPlaca->Text().trimmed());
    }
    condicao(EditFiltroEmpresa, "and veiempparcod = :%1 ", true);
    sql += QStringLiteral("order by veides");
    // The grid is detached before consulta_ is replaced, because the assignment releases the
    // previous result and the data source would still point to it. If opening the query fails, the
    // grid stays empty.
    dsConsulta_->SetDataSet(nullptr);
    consulta_ = AbreConsultaSQL(sql, valores.isEmpty() ? Variant() : VarArrayOf(valores));
    dsConsulta_->SetDataSet(consulta_.get());
}

void TFormVeiculos::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Insertion and alteration are the two states that allow choosing a code from a list.
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    for (TSpeedButton *b : {bbEmpresa, bbCombustivel, bbMotorista, bbUF, bbCategoria})
        b->SetEnabled(editando);
}

void TFormVeiculos::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // The columns fill the controls by position, pardes into the driver's description and
    // categfrotades into the category's, so keep both lists in the same order. The left joins
    // still return a row when one of them is missing.
    CarregaControlesSQL(QStringLiteral("Select pardes ,categfrotades From vei left join "
                                       "categoriafrota on veicategfrotacod = categfrotacod left "
                                       "join par on veimotcod = parcod where veicod = :0"),
                        dataSet.FieldByName(QStringLiteral("veicod")).Value(),
                        {EditMotoristaDes, EditCategoriaDes});
}
