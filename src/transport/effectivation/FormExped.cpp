/*
 * Shows one loading at a time and moves it through expedition. AbreCarregamento opens QueryCar for
 * a code in the session's company; the query's open, scroll and close events all run Mostra, which
 * fills the read-only boxes and switches the button. Expedir takes its keys from the open row,
 * leaves the work to TServicoExpedicao and closes the query on success, so the open query is the
 * state that the button and the closing question both depend on.
 */
#include "transport/effectivation/FormExped.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "transport/effectivation/ServicoExpedicao.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormExped> FormExped;

TFormExped::TFormExped(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormExped"));
    SetCaption(QStringLiteral("Expedição de Carregamentos"));
    SetKeyPreview(true);
    resize(560, 260);

    QueryCar = new TQuery(&dbvux(), this);
    QueryCar->setObjectName(QStringLiteral("QueryCar"));
    // The placeholders are positional: code first, then company, in the order AbreCarregamento
    // sets them.
    QueryCar->SQL().SetText(QStringLiteral("select carcod, carempparcod, carsta from car where "
                                           "carcod = :0 and carempparcod = :1"));
    DsCar = new TDataSource(this);
    DsCar->SetDataSet(QueryCar);
    DsCar->SetAutoEdit(false);

    TConfiguracaoCadastro c;
    c.Fonte = DsCar;
    c.Botoes = bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = 24;
    c.LigaCodigo = false;
    c.SQLBusca = TServicoExpedicao::SqlBuscaExpedicao(Sessao.CodigoEmpresa);
    new TControladorCadastro(this, c);
    tbExpedir = ToolBar1->AddButton(QStringLiteral("tbExpedir"), QStringLiteral("&Expedir"));
    tbExpedir->OnClick = {this, [this](QObject *s) { tbExpedirClick(s); }};
    tbExpedir->SetEnabled(false);
    QueryCar->AfterOpen = {this, [this](TDataSet &d) { Mostra(d); }};
    QueryCar->AfterScroll = {this, [this](TDataSet &d) { Mostra(d); }};
    // Close needs the handler as much as open does: it is what blanks the boxes and disables the
    // button once no row is left.
    QueryCar->AfterClose = {this, [this](TDataSet &d) { Mostra(d); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(6, 6, 6, 6);
    auto *g = new QGridLayout;
    v->addLayout(g);
    v->addStretch(1);
    // Each call fills two grid columns, the label at coluna and the box beside it, so pairs start
    // at columns 0 and 2.
    auto edit = [&](const QString &nome, const QString &rotulo, int linha, int coluna) {
        g->addWidget(new TLabel(rotulo, Cliente()), linha, coluna);
        auto *e = new TEdit(Cliente());
        e->SetName(nome);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clInfoBk);
        g->addWidget(e, linha, coluna + 1);
        return e;
    };
    EditData = edit(QStringLiteral("EditData"), QStringLiteral("Data"), 0, 0);
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"), 0, 2);
    EditStatus = edit(QStringLiteral("EditStatus"), QStringLiteral("Status"), 1, 0);
    EditQtde = edit(QStringLiteral("EditQtde"), QStringLiteral("Qtde Pedidos"), 1, 2);
    EditPeso = edit(QStringLiteral("EditPeso"), QStringLiteral("Peso"), 2, 0);
    EditVolume = edit(QStringLiteral("EditVolume"), QStringLiteral("Volume"), 2, 2);

    // Leaving podeFechar untouched keeps the caller's answer. Yes closes only if Expedir succeeds,
    // so a refusal keeps the screen open with its loading; any answer other than Yes or No also
    // cancels the closing.
    OnCloseQuery = [this](QObject *, bool &podeFechar) {
        if (!QueryCar->Active() || QueryCar->IsEmpty())
            return;
        switch (MostraMensagem(QStringLiteral("Deseja expedir este carregamento antes de sair?"),
                               MENS_GRAVACAO)) {
        case mrYes:
            podeFechar = Expedir();
            break;
        case mrNo:
            break;
        default:
            podeFechar = false;
        }
    };
}

TFormExped::~TFormExped() = default;

// Runs for open, empty and closed datasets alike, so fields are read only when com is true.
// Otherwise the code falls to 0, an empty summary is used and the boxes go blank. The code is
// padded to ten digits: 123 shows as 0000000123.
void TFormExped::Mostra(TDataSet &d)
{
    const bool com = d.Active() && !d.IsEmpty();
    tbExpedir->SetEnabled(com);
    const int carcod = com ? d.FieldByName(QStringLiteral("carcod")).AsInteger() : 0;
    if (PanelCodigo)
        PanelCodigo->SetCaption(QStringLiteral(" Código => ") +
                                QStringLiteral("%1").arg(carcod, 10, 10, QLatin1Char('0')));
    const TResumoExpedicao r =
        com ? TServicoExpedicao::Resumo(d.FieldByName(QStringLiteral("carempparcod")).AsInteger(),
                                        carcod)
            : TResumoExpedicao();
    // Tested by the date itself, not by com: a loading without a valid date leaves just this box
    // blank.
    EditData->SetText(r.DataHora.isValid()
                          ? r.DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                          : QString());
    EditValor->SetText(com ? FormataValor(r.Valor) : QString());
    EditStatus->SetText(com ? d.FieldByName(QStringLiteral("carsta")).AsString() : QString());
    EditQtde->SetText(com ? QString::number(r.Qtde) : QString());
    EditPeso->SetText(com ? FormataValor(r.Peso) : QString());
    EditVolume->SetText(com ? QString::number(r.Volume) : QString());
}

// A code that does not exist in the session's company opens an empty query, which leaves the
// button disabled.
void TFormExped::AbreCarregamento(int carcod)
{
    QueryCar->Close();
    QueryCar->Params().SetValues(VarArrayOf({Variant(carcod), Variant(Sessao.CodigoEmpresa)}));
    QueryCar->Open();
}

void TFormExped::tbExpedirClick(QObject *)
{
    Expedir();
}

bool TFormExped::Expedir()
{
    if (!QueryCar->Active() || QueryCar->IsEmpty())
        return false;
    const int empresa = QueryCar->FieldByName(QStringLiteral("carempparcod")).AsInteger();
    const int carcod = QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    try {
        // Lives only inside the try block, so it is destroyed before either handler shows its
        // message.
        TAguardeEscopo aguarde;
        TServicoExpedicao::Expedir(empresa, carcod, Sessao.CodigoUsuario);
    } catch (const TRecusaExpedicao &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    } catch (const Exception &e) {
        // Rolled back whole: the loading keeps its status; the user learns why.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    tbExpedir->SetEnabled(false);
    MostraMensagem(TServicoExpedicao::TextoExpedido, MENS_INFORMACAO);
    // Closing blanks the screen through Mostra and makes the closing question skip this loading,
    // which would otherwise be offered again.
    QueryCar->Close();
    return true;
}
