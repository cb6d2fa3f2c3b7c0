/*
 * Builds the ban screen on TFormCadastroVenda. A configuration struct hands the base class its
 * titles, its list and search SQL and the field to search by, and the constructor then rearranges
 * the base grid so the code comes first. FormCreate subscribes the form to QueryBan with the
 * rights read by then, and the destructor cancels that subscription, so the two must stay paired.
 */
#include "finance/documents/FormBan.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>

QPointer<TFormBan> FormBan;

namespace {

// A free function because its result is an argument of the base constructor, evaluated before
// TFormBan itself is built.
TFormCadastroVenda::TConfiguracao ConfiguracaoFormBan()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormBan");
    c.Caption = QStringLiteral("Manutenção de Bancos");
    c.DicaListagem = QStringLiteral("Listagem de Bancos");
    c.ContextoAjuda = 50;
    c.Campo = QStringLiteral("bandes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Bancos");
    c.SQLListagem = QStringLiteral("select bancod,bandes from ban order by bandes");
    c.SQLBusca =
        QStringLiteral("select bancod,bandes from ban where bandes like :0 order by bandes");
    c.CampoFocoBusca = QStringLiteral("bandes");
    c.CampoDescricao = QStringLiteral("bandes");
    return c;
}

} // namespace

TFormBan::TFormBan(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormBan(), ObtemDMVen()->QueryBan, ObtemDMVen()->DsBan, parent)
{
    // The code above the description.
    QWidget *p = DBEdit1->parentWidget();
    // removeWidget takes the two out of the grid without deleting them, which frees row 0; they
    // return in row 1.
    Grade()->removeWidget(Label1);
    Grade()->removeWidget(DBEdit1);
    Label2 = new TLabel(QStringLiteral("Código"), p);
    Label2->SetName(QStringLiteral("Label2"));
    DBEdit2 = new TDBEdit(p);
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(Fonte());
    DBEdit2->SetDataField(QStringLiteral("bancod"));
    DBEdit2->SetMaxLength(9);
    DBEdit2->setMaximumWidth(80);
    Grade()->addWidget(Label2, 0, 0);
    Grade()->addWidget(DBEdit2, 0, 1, Qt::AlignLeft);
    Grade()->addWidget(Label1, 1, 0);
    Grade()->addWidget(DBEdit1, 1, 1);
    // Qt's default tab order is that of creation, and DBEdit2 is created after DBEdit1.
    setTabOrder(DBEdit2, DBEdit1);

    DBEdit2->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit2->OnExit = [](QObject *s) { RestauraCorControle(s); };
    tbExcluir->OnClick = {this, &TFormBan::tbExcluirClick};
}

TFormBan::~TFormBan()
{
    // DMVen is tested because the data module may be gone by the time the form is destroyed.
    if (TDMVen *dm = DMVen)
        dm->CancelaInscricaoTela(dm->QueryBan, this);
}

void TFormBan::FormCreate(QObject *sender)
{
    TFormCadastroVenda::FormCreate(sender);
    // The rights were read just before (the registration controller): the data module keeps
    // the toolbar by them while the screen is open.
    ObtemDMVen()->InscreveTela(ObtemDMVen()->QueryBan, this, DireitoIncluirTela(),
                               DireitoExcluirTela(), DireitoAlterarTela());
}

void TFormBan::tbExcluirClick(QObject *)
{
    // Banks are referenced by registers, documents and cheques: never deleted from here.
}
