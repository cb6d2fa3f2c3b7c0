#include "printing/requests/FormImprRom.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

QPointer<TFormImprRom> FormImprRom;

TFormImprRom::TFormImprRom(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprRom"));
    SetCaption(QStringLiteral("Imprimir Romaneios de Entrega"));
    SetKeyPreview(true);
    resize(520, 170);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(Cliente());
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir Romaneios"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    Panel5 = CriaPainelTitulo(Cliente(), QStringLiteral("ROMANEIO [v13.12.23.1]"),
                              QStringLiteral("Panel5"));
    v->addWidget(Panel5);

    Panel1 = new TPanel(Cliente());
    Panel1->SetName(QStringLiteral("Panel1"));
    v->addWidget(Panel1, 1);
    auto *g = new QGridLayout(Panel1);
    Label1 = new TLabel(QStringLiteral("Carregamentos:"), Panel1);
    g->addWidget(Label1, 0, 0);
    EditCar = new TEdit(Panel1);
    EditCar->SetName(QStringLiteral("EditCar"));
    EditCar->SetMaxLength(255);
    g->addWidget(EditCar, 0, 1);
    bbLCar = new TSpeedButton(Panel1);
    bbLCar->SetName(QStringLiteral("bbLCar"));
    bbLCar->SetCaption(QStringLiteral("..."));
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    g->addWidget(bbLCar, 0, 2);
    EditAux = new TEdit(Panel1);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->SetVisible(false);

    EditCar->OnKeyPress = {this, &TFormImprRom::EditCarKeyPress};
    EditCar->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditCar->OnExit = [](QObject *s) { RestauraCorControle(s); };
    bbLCar->OnClick = {this, &TFormImprRom::bbLCarClick};
    tbImprimir->OnClick = {this, &TFormImprRom::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

void TFormImprRom::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(nullptr, key, 0, nullptr, this, [this, sender, &key, shift] {
        TFormBase::FormKeyDown(sender, key, shift);
    });
}

void TFormImprRom::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    if (FormImprRom == this)
        FormImprRom = nullptr;
}

void TFormImprRom::EditCarKeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbLCar);
    // Digits and "," only: the codes become a condition of the manifest.
    FiltraTeclaNumerica(key);
}

QString TFormImprRom::SqlListagemCarregamentos()
{
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" and cast(carcod as varchar(254)) like :0 and coalesce(carsta, '') "
                          "not in ('EX','EF') order by carcod desc;");
}

void TFormImprRom::bbLCarClick(QObject *)
{
    EditAux->Clear();
    MostraListagem(nullptr, {EditAux}, false, true, false, SqlListagemCarregamentos(), {});
    const QString codigo = EditAux->Text().trimmed();
    if (!codigo.isEmpty()) {
        const QString atual = EditCar->Text().trimmed();
        EditCar->SetText(atual.isEmpty() || atual.endsWith(QLatin1Char(','))
                             ? atual + codigo
                             : atual + QLatin1Char(',') + codigo);
    }
    EditCar->SetFocus();
}

QStringList TFormImprRom::CarregamentosValidos() const
{
    QStringList codigos;
    static const QRegularExpression codigo(QStringLiteral("^[0-9]{1,9}$"));
    for (const QString &parte : EditCar->Text().split(QLatin1Char(','))) {
        const QString c = parte.trimmed();
        if (c.isEmpty())
            continue;
        if (!codigo.match(c).hasMatch() ||
            !ExisteRegistroSQL(QStringLiteral("select 1 from car where carempparcod = :0 and "
                                              "carcod = :1 and coalesce(carsta, '') not in "
                                              "('EX','EF')"),
                               VarArrayOf({Sessao.CodigoEmpresa, c.toInt()})))
            return {};
        if (!codigos.contains(QString::number(c.toInt())))
            codigos << QString::number(c.toInt());
    }
    return codigos;
}

void TFormImprRom::tbImprimirClick(QObject *)
{
    const QStringList codigos = CarregamentosValidos();
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Carregamento ."), MENS_ADVERTENCIA);
        EditCar->SetFocus();
        return;
    }
    AbreGerenciadorImpressao(QStringLiteral("ROMANEIO"),
                             QStringLiteral("P_CARCOD=") + codigos.join(QLatin1Char(',')));
}
