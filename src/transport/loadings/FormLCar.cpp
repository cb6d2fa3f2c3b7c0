/*
 * Shows what a loading carries in two linked grids, clients above and the items of the current
 * client below. A code typed or picked in EditCarCod goes through AbrirCarregamento, which looks
 * it up and opens QueryCli; moving through the clients then reopens QueryItens. The member
 * carregamento_ ties the steps together: it is the loading key of both queries and also tells
 * whether the edit has changed since the last search.
 */
#include "transport/loadings/FormLCar.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMVen.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ListagemCarregamento.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormLCar> FormLCar;

TFormLCar::TFormLCar(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormLCar"));
    SetCaption(QStringLiteral("Listagem de Carregamentos"));
    SetKeyPreview(true);
    resize(820, 560);

    QueryCli = new TQuery(&dbvux(), this);
    QueryCli->setObjectName(QStringLiteral("QueryCli"));
    QueryCli->SQL().SetText(SqlClientesListagemCarregamento());
    // This event is the one place that opens QueryItens, so without it the lower grid would stay
    // empty.
    QueryCli->AfterScroll = [this](TDataSet &d) { QueryCliAfterScroll(d); };
    DsCli = new TDataSource(this);
    DsCli->SetDataSet(QueryCli);
    DsCli->SetAutoEdit(false);
    QueryItens = new TQuery(&dbvux(), this);
    QueryItens->setObjectName(QStringLiteral("QueryItens"));
    QueryItens->SQL().SetText(SqlItensListagemCarregamento());
    DsItens = new TDataSource(this);
    DsItens->SetDataSet(QueryItens);
    DsItens->SetAutoEdit(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *linha = new QHBoxLayout;
    linha->addWidget(new TLabel(QStringLiteral("Informe o Carregamento:"), Cliente()));
    EditCarCod = new TEdit(Cliente());
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    // Eight digits at most keep the code within an int: 99999999 is far below 2147483647, so the
    // toInt calls below cannot overflow on a typed number.
    EditCarCod->SetMaxLength(8);
    EditCarCod->setMaximumWidth(100);
    // Space works as a shortcut for the listing button. The key is cleared first so that the blank
    // does not end up in the code, and the early return keeps it away from the numeric filter.
    EditCarCod->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbCarClick(bbCar);
            return;
        }
        FiltraTeclaNumerica(key);
    };
    EditCarCod->OnExit = {this, [this](QObject *s) { EditCarCodExit(s); }};
    linha->addWidget(EditCarCod);
    bbCar = new TSpeedButton(Cliente());
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetCaption(QStringLiteral("..."));
    bbCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    bbCar->OnClick = {this, [this](QObject *s) { bbCarClick(s); }};
    linha->addWidget(bbCar);
    linha->addStretch(1);
    v->addLayout(linha);

    auto *clientes = new TGroupBox(QStringLiteral("Clientes"), Cliente());
    auto *vc = new QVBoxLayout(clientes);
    DBGridCli = CriaGradeColunas(clientes, QStringLiteral("DBGridCli"), DsCli,
                                 {{"cliparcod", "Código", 80}, {"pardes", "Descrição", 400}});
    DBGridCli->SetReadOnly(true);
    vc->addWidget(DBGridCli);
    v->addWidget(clientes, 1);
    auto *itens = new TGroupBox(QStringLiteral("Itens"), Cliente());
    auto *vi = new QVBoxLayout(itens);
    DBGridItens = CriaGradeColunas(itens, QStringLiteral("DBGridItens"), DsItens,
                                   {{"nfinfnum", "N.Fiscal", 70},
                                    {"nfinfserie", "Série", 45},
                                    {"nfippcod", "Pedido", 70},
                                    {"nfipprocod", "Produto", 70},
                                    {"proref", "Referência", 90},
                                    {"descricao", "Descrição", 300},
                                    {"nfipuveun", "Unid.", 45},
                                    {"nfiqtde", "Qtde", 70}});
    DBGridItens->SetReadOnly(true);
    vi->addWidget(DBGridItens);
    v->addWidget(itens, 2);
}

TFormLCar::~TFormLCar() = default;

void TFormLCar::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The login is added when the form is shown, over the plain caption of the constructor: a
    // login of caixa1 gives "Listagem de Carregamentos - [CAIXA1]".
    SetCaption(QStringLiteral("Listagem de Carregamentos - [") + Sessao.Login.toUpper() +
               QLatin1Char(']'));
}

void TFormLCar::bbCarClick(QObject *)
{
    // The listing is titled by the sales module's loading fields.
    if (MostraListagem(ObtemDMVen()->DsCar, {EditCarCod}, true, true, false,
                       SqlCarregamentoListagem(true, Sessao.CodigoEmpresa), {}))
        AbrirCarregamento();
}

// Leaving the edit with the text of the last search does nothing, so tabbing through the form
// neither repeats the search nor sends the client list back to its start.
void TFormLCar::EditCarCodExit(QObject *)
{
    if (EditCarCod->Text() != carregamento_)
        AbrirCarregamento();
}

bool TFormLCar::AbrirCarregamento()
{
    // Both queries close before the lookup, so a refused code leaves the grids empty instead of
    // showing the previous loading under the new number.
    QueryItens->Close();
    QueryCli->Close();
    // Recorded before the lookup, so that a refused code is not searched again each time the edit
    // loses focus.
    carregamento_ = EditCarCod->Text();
    if (!BuscaPorCodigo(ObtemDMVen()->DsCar, EditCarCod, {}, true, true, bbCar,
                        SqlCarregamentoListagem(true, Sessao.CodigoEmpresa),
                        SqlCarregamentoListagem(false, Sessao.CodigoEmpresa)))
        return false;
    // Read again in case the lookup rewrote the edit; otherwise the next exit would see a
    // difference and reopen the same loading.
    carregamento_ = EditCarCod->Text();
    // The values go by position and must follow the SQL: loading, then company. The items query
    // takes the client between the two, so loading 512, client 37 and company 1 give 512, 1 here
    // and 512, 37, 1 there.
    QueryCli->Params().SetValues(VarArrayOf({carregamento_.toInt(), Sessao.CodigoEmpresa}));
    QueryCli->Open();
    return true;
}

void TFormLCar::QueryCliAfterScroll(TDataSet &d)
{
    // Closed before the empty test, so that a loading without clients does not keep the items of
    // the client shown earlier.
    QueryItens->Close();
    if (d.IsEmpty())
        return;
    QueryItens->Params().SetValues(
        VarArrayOf({carregamento_.toInt(), d.FieldByName(QStringLiteral("cliparcod")).AsInteger(),
                    Sessao.CodigoEmpresa}));
    QueryItens->Open();
}
