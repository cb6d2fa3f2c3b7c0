/*
 * Builds the editing screen for price-book columns over QueryCLP, a dataset of the sales data
 * module, and puts its own steps into that dataset's edit and post events. Entering edit stores
 * the current days, the step before the post compares them with the new value, and the step after
 * it marks the prices for recalculation. Two members carry the decision between these steps. The
 * constructor takes over the module's handlers, FormCreate subscribes the screen, and the
 * destructor undoes both.
 */
#include "products/FormCLP.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/PrecoTabelaCanal.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormCLP> FormCLP;

TFormCLP::TFormCLP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCLP"));
    SetCaption(QStringLiteral("Manutenção das Colunas do Livro de Preços"));
    SetKeyPreview(true);
    resize(520, 260);

    TDMVen *dm = ObtemDMVen();
    TDataSource *fonte = dm->DSCLP;

    // The data module writes the rows and keeps the toolbar and the code panel.
    TConfiguracaoCadastro c;
    c.Fonte = fonte;
    c.Titulo = QStringLiteral("Cadastro de Colunas do Livro de Preços");
    c.ContextoAjuda = 65;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.CampoDescricao = QStringLiteral("clpdes");
    c.ObjetoExclusao = QStringLiteral("a Coluna do Livro de Preço");
    c.CampoChave = QStringLiteral("clpcod");
    // Each pair holds a query on the column's code and the message that refuses the deletion. One
    // row is proof enough of use, hence the limit 1.
    c.VerificacoesExclusao = {
        {QStringLiteral("select lpclpclpcod from lpclp where lpclpclpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Livro de Preços!")},
        {QStringLiteral("select ppclpcod from pp where ppclpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento!")},
        {QStringLiteral("select clippclpcod from clipp where clippclpcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento "
                        "do Cliente!")},
    };
    c.SQLBusca = QStringLiteral("select clpcod,clpdes,clp_impr_lp from clp where clpdes like :0 "
                                "order by clpqtdedias");
    c.CampoFocoBusca = QStringLiteral("clpdes");
    c.TituloListagem = QStringLiteral("Colunas do Livro de Preços");
    c.SQLListagem = QStringLiteral("select clpcod,clpdes from clp order by clpqtdedias");
    new TControladorCadastro(this, c);

    QWidget *p = Cliente();
    auto *raiz = new QVBoxLayout(p);
    raiz->addWidget(PanelCodigo);
    auto *grade = new QGridLayout;
    Label1 = new TLabel(QStringLiteral("Descrição"), p);
    Label1->SetName(QStringLiteral("Label1"));
    DBEdit1 = NovoDBEdit(p, "DBEdit1", fonte, "clpdes", 40, 320);
    Label2 = new TLabel(QStringLiteral("Qtde. de Dias"), p);
    Label2->SetName(QStringLiteral("Label2"));
    DBEdit2 = NovoDBEdit(p, "DBEdit2", fonte, "clpqtdedias", 3, 60);
    TCompCtrl::Cria(DBEdit2)->AceitarNumeros();
    DBCheckBox1 = NovoDBCheck(p, "DBCheckBox1", fonte, "clp_impr_lp",
                              QStringLiteral("Imprimir no Livro de Preço"));
    DBCheckBox2 = NovoDBCheck(p, "DBCheckBox2", fonte, "clpcom", QStringLiteral("Comercializar"));
    DBCheckBox3 = NovoDBCheck(p, "DBCheckBox3", fonte, "clpcomav",
                              QStringLiteral("Comercializar no Força de Vendas"));
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(DBEdit1, 0, 1, Qt::AlignLeft);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(DBEdit2, 1, 1, Qt::AlignLeft);
    grade->addWidget(DBCheckBox1, 2, 1);
    grade->addWidget(DBCheckBox2, 3, 1);
    grade->addWidget(DBCheckBox3, 4, 1);
    grade->setColumnStretch(1, 1);
    raiz->addLayout(grade);
    raiz->addStretch(1);

    // Around the data module's own handlers, given back when the screen goes.
    TQuery *q = dm->QueryCLP;
    // The copies must come before the assignments below. Taken afterwards, each would hold this
    // screen's own handler, which would then call itself without end.
    afterEditModulo_ = q->AfterEdit;
    beforePostModulo_ = q->BeforePost;
    afterPostModulo_ = q->AfterPost;
    q->AfterEdit = {this, &TFormCLP::QueryCLPAfterEdit};
    q->BeforePost = {this, &TFormCLP::QueryCLPBeforePost};
    q->AfterPost = {this, &TFormCLP::QueryCLPAfterPost};
}

TFormCLP::~TFormCLP()
{
    // With the module already gone there is nothing to give back. While it exists, leaving the
    // handlers in place would make its events call a destroyed form.
    if (TDMVen *dm = DMVen) {
        dm->QueryCLP->AfterEdit = afterEditModulo_;
        dm->QueryCLP->BeforePost = beforePostModulo_;
        dm->QueryCLP->AfterPost = afterPostModulo_;
        dm->CancelaInscricaoTela(dm->QueryCLP, this);
    }
}

void TFormCLP::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The rights were read just before (the registration controller): the data module keeps
    // the toolbar by them while the screen is open.
    ObtemDMVen()->InscreveTela(ObtemDMVen()->QueryCLP, this, DireitoIncluirTela(),
                               DireitoExcluirTela(), DireitoAlterarTela());
}

void TFormCLP::QueryCLPAfterEdit(TDataSet &dataSet)
{
    // Read before the module's handler runs, so this is the value as the edit begins, say 30. An
    // insert does not pass here, and diasLembrados_ then keeps the figure of an earlier edit, or
    // 0.
    diasLembrados_ = dataSet.FieldByName(QStringLiteral("clpqtdedias")).AsInteger();
    if (afterEditModulo_)
        afterEditModulo_(dataSet);
}

void TFormCLP::QueryCLPBeforePost(TDataSet &dataSet)
{
    const bool novo = dataSet.State() == dsInsert;
    if (beforePostModulo_)
        beforePostModulo_(dataSet);
    // The module's handler has already run, so a value it changed counts too. On an existing
    // column, 30 to 45 asks first, while 30 to 30 is saved without a question or a mark. A new
    // column has no earlier days to compare, so novo skips the question and sets the mark by
    // itself.
    const bool diasMudaram =
        dataSet.FieldByName(QStringLiteral("clpqtdedias")).AsInteger() != diasLembrados_;
    if (!novo && diasMudaram &&
        MostraMensagem(QStringLiteral("A alteração na quantidade de dias da coluna resultará num "
                                      "recalculo dos preço. O processo pode levar alguns "
                                      "minutos. Tem certeza que deseja continuar?"),
                       MENS_CONFIRMACAO) != mrYes)
        Abort();
    // Reached only if the post may go on, since Abort leaves by an exception. Assigning on every
    // such pass replaces a mark left over from a post that failed.
    marcarAposGravar_ = novo || diasMudaram;
}

void TFormCLP::QueryCLPAfterPost(TDataSet &dataSet)
{
    if (afterPostModulo_)
        afterPostModulo_(dataSet);
    // Waiting for the end of the post means a failed write marks nothing. The flag is cleared on
    // use, so one save gives one mark.
    if (marcarAposGravar_) {
        marcarAposGravar_ = false;
        MarcaPrecisaRefazerPrecos();
    }
}
