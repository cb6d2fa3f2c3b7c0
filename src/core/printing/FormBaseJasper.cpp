/*
 * Builds the common part of a report request screen: toolbar, output format and layout choice. The
 * Gerar button starts ParametrosURL from the chosen format and the logged user's name, and a
 * derived screen then appends its own pairs to that string. The order of the format items is
 * shared between the constructor and tbImprimirClick, so both must change together.
 */
#include "core/printing/FormBaseJasper.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

TFormBaseJasper::TFormBaseJasper(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBaseJasper"));

    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(64);
    ToolBar1->SetButtonHeight(36);
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("&Gerar"));
    tbAjuda = ToolBar1->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    auto *layout = new QVBoxLayout(Cliente());
    RGFormato = new TRadioGroup(Cliente());
    RGFormato->setObjectName(QStringLiteral("RGFormato"));
    RGFormato->SetCaption(QStringLiteral("Formato"));
    RGFormato->SetColumns(4);
    // The item positions are the indexes into formatos in tbImprimirClick; a new or moved item
    // needs the same change there.
    RGFormato->Items().AddStrings({QStringLiteral("HTML (Visualizar)"),
                                   QStringLiteral("PDF (Acrobat)"), QStringLiteral("XLS (Excel)"),
                                   QStringLiteral("TXT(Texto)")});
    RGFormato->SetItemIndex(1);
    layout->addWidget(RGFormato);
    auto *grupoLayout = new TGroupBox(QStringLiteral("Layout"), Cliente());
    grupoLayout->SetName(QStringLiteral("gbLayout"));
    auto *linhaLayout = new QVBoxLayout(grupoLayout);
    cbLayout = new TComboBox(grupoLayout);
    cbLayout->SetName(QStringLiteral("cbLayout"));
    cbLayout->SetStyle(csDropDownList);
    cbLayout->Items().AddStrings({QStringLiteral("Padrão")});
    cbLayout->SetItemIndex(0);
    linhaLayout->addWidget(cbLayout);
    layout->addWidget(grupoLayout);
    layout->addStretch();

    // The handler is virtual, so a click runs the derived screen's override, which has to call
    // this base version before adding its pairs.
    tbImprimir->OnClick = [this](QObject *sender) { tbImprimirClick(sender); };
    tbAjuda->OnClick = [this](QObject *sender) { tbAjudaClick(sender); };
    tbSair->OnClick = [this](QObject *sender) { tbSairClick(sender); };
}

// Makes sure some format is selected: the constructor picks PDF, and the first item is used only
// if the selection was cleared since.
void TFormBaseJasper::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    if (RGFormato->ItemIndex() < 0)
        RGFormato->SetItemIndex(0);
}

void TFormBaseJasper::tbImprimirClick(QObject *)
{
    static const char *const formatos[] = {"html", "pdf", "xls", "txt"};
    const int indice = RGFormato->ItemIndex();
    // Assigned rather than appended, so a second click starts a new request instead of repeating
    // the old pairs. With the third format and a user named LOJA the result is
    // formato=xls&P_USU=LOJA&. An index outside the list passes an empty value.
    ParametrosURL = MontaParametroURL(
        QStringLiteral("formato"),
        indice >= 0 && indice < 4 ? QString::fromLatin1(formatos[indice]) : QString());
    // The user code goes in as a query parameter, not as part of the SQL text. Trimming turns a
    // name made of blanks into an empty value, whose pair is left out.
    const QString usuario =
        RetornaValorSQL(QStringLiteral("select parfan from par where parcod = :0"),
                        Sessao.CodigoUsuario)
            .AsString()
            .trimmed();
    ParametrosURL += MontaParametroURL(QStringLiteral("P_USU"), usuario);
}

void TFormBaseJasper::tbAjudaClick(QObject *)
{
    AbreAjuda(108);
}

void TFormBaseJasper::tbSairClick(QObject *)
{
    Close();
}
