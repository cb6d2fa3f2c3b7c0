/*
 * Collects a comma list of loading codes, checks each against the database and opens the print
 * manager with them. Codes are typed or appended from a list, and neither way is relied on: the
 * whole text is parsed and checked again when printing starts. The lookup, the list and that final
 * check repeat the same company and status conditions, so a change to one has to be made in all
 * three.
 */
#include "printing/requests/FormImprRom.h"
#include "printing/requests/QuadroPedidoImpressao.h"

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
#include "core/system/Ajuda.h"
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

    const TQuadroPedidoImpressao q = CriaQuadroPedidoImpressao(
        *this, QStringLiteral("Imprimir Romaneios"), QStringLiteral("ROMANEIO [v13.12.23.1]"));
    ToolBar1 = q.Barra;
    tbImprimir = q.Imprimir;
    tbAjuda = q.Ajuda;
    tbSair = q.Sair;
    Panel5 = q.Titulo;
    Panel1 = q.Painel;
    AdicionaLinhaCodigo(q, 0, QStringLiteral("Carregamentos:"), QStringLiteral("EditCar"), EditCar,
                        &bbLCar);
    EditCar->SetMaxLength(255);
    bbLCar->SetHint(QStringLiteral("Listagem de Carregamentos"));
    // Hidden field that takes the code chosen in the list, so that it can be appended to the codes
    // already typed instead of replacing them.
    EditAux = new TEdit(Panel1);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->SetVisible(false);

    EditCar->OnKeyPress = {this, &TFormImprRom::EditCarKeyPress};
    // Both statements come from static functions and read the company from the session each time
    // they are called.
    LigaLookupCodigo(EditCar, {}, bbLCar, &TFormImprRom::SqlCodigoCarregamento,
                     &TFormImprRom::SqlListagemCarregamentos);
    bbLCar->OnClick = {this, &TFormImprRom::bbLCarClick};
    tbImprimir->OnClick = {this, &TFormImprRom::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(ContextoAjudaPedidoImpressao); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

// This form edits no record, so no data source is passed along with the key.
void TFormImprRom::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(
        nullptr, key, ContextoAjudaPedidoImpressao, nullptr, this,
        [this, sender, &key, shift] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormImprRom::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Another instance may own the global by now, so it is cleared only when it points here.
    if (FormImprRom == this)
        FormImprRom = nullptr;
}

// The space has to be handled before the filter, which would not accept it as part of a code.
void TFormImprRom::EditCarKeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbLCar);
    // Digits and "," only: the codes become a condition of the manifest.
    FiltraTeclaNumerica(key);
}

// Without coalesce a null carsta would make "not in" yield null and drop the loading.
QString TFormImprRom::SqlCodigoCarregamento()
{
    return QStringLiteral("select carcod from car where carempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" and coalesce(carsta, '') not in ('EX','EF') and carcod = :0 order by "
                          "carcod desc;");
}

// The cast to text lets "like" match by pattern: "12%" finds 12 as well as 120.
QString TFormImprRom::SqlListagemCarregamentos()
{
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" and cast(carcod as varchar(254)) like :0 and coalesce(carsta, '') "
                          "not in ('EX','EF') order by carcod desc;");
}

// Adds the chosen code to the text with exactly one comma between them: choosing 12 turns "10" or
// "10," into "10,12" and an empty edit into "12". A repeated code is accepted here, since
// CarregamentosValidos removes duplicates.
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

// All or nothing: one malformed or unknown code empties the whole result, so a partial list is
// never printed.
QStringList TFormImprRom::CarregamentosValidos() const
{
    QStringList codigos;
    static const QRegularExpression codigo(QStringLiteral("^[0-9]{1,9}$"));
    for (const QString &parte : EditCar->Text().split(QLatin1Char(','))) {
        const QString c = parte.trimmed();
        // Empty parts are skipped, so "10,,12," counts as 10 and 12.
        if (c.isEmpty())
            continue;
        // The pattern is tested first, so the query runs only for text that toInt can convert;
        // nine digits always fit an int.
        if (!codigo.match(c).hasMatch() ||
            !ExisteRegistroSQL(QStringLiteral("select 1 from car where carempparcod = :0 and "
                                              "carcod = :1 and coalesce(carsta, '') not in "
                                              "('EX','EF')"),
                               VarArrayOf({Sessao.CodigoEmpresa, c.toInt()})))
            return {};
        // Compared as numbers without leading zeros, so "007,7" gives a single "7". The order
        // typed is kept.
        if (!codigos.contains(QString::number(c.toInt())))
            codigos << QString::number(c.toInt());
    }
    return codigos;
}

void TFormImprRom::tbImprimirClick(QObject *)
{
    const QStringList codigos = CarregamentosValidos();
    // An empty text and a rejected code both end here with the same message, and the focus returns
    // to the edit for correction.
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Carregamento ."), MENS_ADVERTENCIA);
        EditCar->SetFocus();
        return;
    }
    // Codes 10 and 12 go out as "P_CARCOD=10,12".
    AbreGerenciadorImpressao(QStringLiteral("ROMANEIO"),
                             QStringLiteral("P_CARCOD=") + codigos.join(QLatin1Char(',')));
}
