#include "transport/fleet/FormCategFrota.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "transport/fleet/DMCategFrota.h"

#include <QGridLayout>

QPointer<TFormCategFrota> FormCategFrota;
QPointer<TFormComissRegiao> FormComissRegiao;

TFormRegistroFrota::TFormRegistroFrota(QWidget *parent) : TFormCRUDDataSet(parent)
{
    SetKeyPreview(true);
    resize(560, 240);
}

TFormRegistroFrota::~TFormRegistroFrota() = default;

TDBEdit *TFormRegistroFrota::AdicionaCampo(TDataSource *fonte, const QString &rotulo,
                                           const QString &campo, TipoCampo tipo, int largura)
{
    if (!grade_) {
        grade_ = new QGridLayout(Cliente());
        grade_->setColumnStretch(1, 1);
    }
    grade_->addWidget(new TLabel(rotulo, Cliente()), linhas_, 0);
    auto *edit = new TDBEdit(Cliente());
    edit->SetName(QStringLiteral("DBEdit_") + campo);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    if (largura > 0)
        edit->setMaximumWidth(largura);
    grade_->addWidget(edit, linhas_, 1, Qt::AlignLeft);
    if (tipo == Decimal)
        TCompCtrl::Cria(edit)->AceitarDecimal();
    else
        TCompCtrl::Cria(edit)->AceitarMaiusculas();
    ++linhas_;
    grade_->setRowStretch(linhas_, 0);
    grade_->setRowStretch(linhas_ + 1, 1);
    return edit;
}

TFormCategFrota::TFormCategFrota(QWidget *parent) : TFormRegistroFrota(parent)
{
    setObjectName(QStringLiteral("FormCategFrota"));
    SetCaption(QStringLiteral("Manutenção de Categorias de Frota"));

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("CATEGORIAS DE FROTA[v16.02.05.01]");
    c.DicaListagem = QStringLiteral("Listagem de Categorias de Frota");
    c.PainelCodigo = pcBarra;
    c.CampoDescricao = QStringLiteral("categfrotades");
    c.ObjetoExclusao = QStringLiteral("a Categoria");
    c.SQLBusca = QStringLiteral("select categfrotacod,categfrotades,categfrotacapacidade from "
                                "categoriafrota where categfrotades like :0 order by "
                                "categfrotades");
    c.CampoFocoBusca = QStringLiteral("categfrotades");
    c.TituloListagem = QStringLiteral("Categoria");
    c.SQLListagem = QStringLiteral("select categfrotacod,categfrotades,categfrotacapacidade from "
                                   "categoriafrota order by categfrotades");
    MontaCadastro(*this, c);

    TDataSource *fonte = ObtemDataSource();
    DBEditDescricao =
        AdicionaCampo(fonte, QStringLiteral("Descrição"), QStringLiteral("categfrotades"), Texto);
    DBEditCapacidade = AdicionaCampo(fonte, QStringLiteral("Capacidade"),
                                     QStringLiteral("categfrotacapacidade"), Decimal, 120);
}

TFormCategFrota::~TFormCategFrota() = default;

TDataSource *TFormCategFrota::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMCategFrota(this);
    return dm_->DsCategFrota;
}

TFormComissRegiao::TFormComissRegiao(QWidget *parent) : TFormRegistroFrota(parent)
{
    setObjectName(QStringLiteral("FormComissRegiao"));
    SetCaption(QStringLiteral("Manutenção de Região de Frota"));

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("REGIÃO DE FROTA[v16.05.02.01]");
    c.DicaListagem = QStringLiteral("Listagem de Regiões de Frota");
    c.PainelCodigo = pcBarra;
    c.CampoDescricao = QStringLiteral("comissregdes");
    c.ObjetoExclusao = QStringLiteral("a Região");
    c.SQLBusca = QStringLiteral("select comissregcod,comissregdes,comissregkmde,comissregkmate "
                                "from comissaoregiao where comissregdes like :0 order by "
                                "comissregdes");
    c.CampoFocoBusca = QStringLiteral("comissregdes");
    c.TituloListagem = QStringLiteral("Região");
    c.SQLListagem = QStringLiteral("select comissregcod,comissregdes,comissregkmde,comissregkmate "
                                   "from comissaoregiao order by comissregdes");
    MontaCadastro(*this, c);

    TDataSource *fonte = ObtemDataSource();
    DBEditDescricao =
        AdicionaCampo(fonte, QStringLiteral("Descrição"), QStringLiteral("comissregdes"), Texto);
    DBEditInicial = AdicionaCampo(fonte, QStringLiteral("Inicial"), QStringLiteral("comissregkmde"),
                                  Decimal, 120);
    DBEditFinal = AdicionaCampo(fonte, QStringLiteral("Final"), QStringLiteral("comissregkmate"),
                                Decimal, 120);
}

TFormComissRegiao::~TFormComissRegiao() = default;

TDataSource *TFormComissRegiao::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMComissRegiao(this);
    return dm_->DsComissReg;
}
