/*
 * Builds a registration screen around one description edit, over a query and a data source handed
 * in by the caller. The configuration supplies names, captions and the column, and the constructor
 * overrides part of it before creating the controller.
 */
#include "registrations/FormCadastroVenda.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

TFormCadastroVenda::TFormCadastroVenda(TConfiguracao configuracao, TQuery *query,
                                       TDataSource *fonte, QWidget *parent)
    : TFormBase(parent), query_(query)
{
    setObjectName(configuracao.Nome);
    SetCaption(configuracao.Caption);
    resize(520, 200);

    // The data module writes the rows and keeps the toolbar and the code bar.
    configuracao.Fonte = fonte;
    // The configuration was taken by value, so these settings replace the caller's choices without
    // changing the caller's object.
    configuracao.PainelCodigo = pcBarra;
    configuracao.LigaEstado = false;
    configuracao.LigaCodigo = false;
    new TControladorCadastro(this, configuracao);

    QWidget *p = Cliente();
    grade_ = new QGridLayout(p);
    Label1 = new TLabel(configuracao.Rotulo, p);
    Label1->SetName(QStringLiteral("Label1"));
    grade_->addWidget(Label1, 0, 0);
    DBEdit1 = new TDBEdit(p);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(fonte);
    DBEdit1->SetDataField(configuracao.Campo);
    if (configuracao.Maiusculas)
        DBEdit1->SetCharCase(ecUpperCase);
    grade_->addWidget(DBEdit1, 0, 1);
    grade_->setColumnStretch(1, 1);
    // Row 3 takes the spare height, which keeps Label1 and DBEdit1 at the top and leaves rows 1
    // and 2 for controls a register adds through Grade().
    grade_->setRowStretch(3, 1);

    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };
}

TFormCadastroVenda::~TFormCadastroVenda() = default;
