/*
 * Builds the maintenance screens of the fleet categories and commission regions from one shared
 * form. Each concrete screen passes a new data module and a description to TFormRegistroFrota,
 * which sets up search, listing and edits from the two together. The order of the described fields
 * is the link between the parts: it sets the rows on screen and the index by which each screen
 * picks up its edits.
 */
#include "transport/fleet/FormCategFrota.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "transport/fleet/DMCategFrota.h"

#include <QGridLayout>

// A QPointer turns null by itself when its form is destroyed, so it can be tested before reuse.
QPointer<TFormCategFrota> FormCategFrota;
QPointer<TFormComissRegiao> FormComissRegiao;

TFormRegistroFrota::TFormRegistroFrota(QWidget *parent, TDMRegistroFrota *dm,
                                       const TDescricaoRegistroFrota &d)
    : TFormCRUDDataSet(parent), dm_(dm)
{
    // The module arrives without an owner; from here the form owns it and deletes it with its
    // other children.
    dm_->setParent(this);
    setObjectName(QLatin1String(d.Nome));
    SetCaption(d.Caption);
    SetKeyPreview(true);
    resize(560, 240);

    const TDMRegistroFrota::Definicao &def = dm_->Def();
    const QString colunas = def.Colunas.join(u',');
    TConfiguracaoCadastro c;
    c.Titulo = d.Titulo;
    c.Botoes = d.Botoes;
    c.DicaListagem = d.DicaListagem;
    c.PainelCodigo = pcBarra;
    c.CampoDescricao = d.CampoDescricao;
    c.ObjetoExclusao = d.ObjetoExclusao;
    // %3 is used twice, for the filter and the order. For categories the text ends "from
    // categoriafrota where categfrotades like :0 order by categfrotades".
    c.SQLBusca = QStringLiteral("select %1 from %2 where %3 like :0 order by %3")
                     .arg(colunas, def.Tabela, d.CampoDescricao);
    c.CampoFocoBusca = d.CampoDescricao;
    c.TituloListagem = d.TituloListagem;
    c.SQLListagem =
        QStringLiteral("select %1 from %2 order by %3").arg(colunas, def.Tabela, d.CampoDescricao);
    MontaCadastro(*this, c);

    auto *grade = new QGridLayout(Cliente());
    grade->setColumnStretch(1, 1);
    int linha = 0;
    for (const TDescricaoRegistroFrota::Campo &campo : d.Campos) {
        grade->addWidget(new TLabel(campo.Rotulo, Cliente()), linha, 0);
        auto *edit = new TDBEdit(Cliente());
        edit->SetName(QStringLiteral("DBEdit_") + campo.Nome);
        edit->SetDataSource(dm_->Ds);
        edit->SetDataField(campo.Nome);
        // A width of 0, the default, means no limit is set.
        if (campo.Largura > 0)
            edit->setMaximumWidth(campo.Largura);
        grade->addWidget(edit, linha++, 1, Qt::AlignLeft);
        if (campo.Tipo == TDescricaoRegistroFrota::Decimal)
            TCompCtrl::Cria(edit)->AceitarDecimal();
        else
            TCompCtrl::Cria(edit)->AceitarMaiusculas();
        // Appended in description order, which is what makes Campo(i) return the edit of
        // d.Campos[i].
        campos_ << edit;
    }
    // The empty row after the last edit takes the spare height, keeping the edits together at the
    // top.
    grade->setRowStretch(linha, 1);
}

TFormRegistroFrota::~TFormRegistroFrota() = default;

TDataSource *TFormRegistroFrota::ObtemDataSource()
{
    return dm_->Ds;
}

namespace {

using C = TDescricaoRegistroFrota;

C DescricaoCategFrota()
{
    C d;
    d.Nome = "FormCategFrota";
    d.Caption = QStringLiteral("Manutenção de Categorias de Frota");
    d.Titulo = QStringLiteral("CATEGORIAS DE FROTA[v16.02.05.01]");
    d.DicaListagem = QStringLiteral("Listagem de Categorias de Frota");
    d.CampoDescricao = QStringLiteral("categfrotades");
    d.ObjetoExclusao = QStringLiteral("a Categoria");
    d.TituloListagem = QStringLiteral("Categoria");
    // The description gives neither type nor width, so it takes the defaults Texto and 0:
    // upper-case input with no width limit.
    d.Campos = {
        {QStringLiteral("Descrição"), QStringLiteral("categfrotades")},
        {QStringLiteral("Capacidade"), QStringLiteral("categfrotacapacidade"), C::Decimal, 120}};
    return d;
}

C DescricaoComissRegiao()
{
    C d;
    d.Nome = "FormComissRegiao";
    d.Caption = QStringLiteral("Manutenção de Região de Frota");
    d.Titulo = QStringLiteral("REGIÃO DE FROTA[v16.05.02.01]");
    d.DicaListagem = QStringLiteral("Listagem de Regiões de Frota");
    d.CampoDescricao = QStringLiteral("comissregdes");
    d.ObjetoExclusao = QStringLiteral("a Região");
    d.TituloListagem = QStringLiteral("Região");
    d.Campos = {{QStringLiteral("Descrição"), QStringLiteral("comissregdes")},
                {QStringLiteral("Inicial"), QStringLiteral("comissregkmde"), C::Decimal, 120},
                {QStringLiteral("Final"), QStringLiteral("comissregkmate"), C::Decimal, 120}};
    return d;
}

} // namespace

// The base constructor has filled the list of edits by the time Campo is called. Indexes 0 and 1
// follow DescricaoCategFrota, so reordering its fields means changing them here too.
TFormCategFrota::TFormCategFrota(QWidget *parent)
    : TFormRegistroFrota(parent, new TDMCategFrota, DescricaoCategFrota())
    , DBEditDescricao(Campo(0))
    , DBEditCapacidade(Campo(1))
{
}

TFormCategFrota::~TFormCategFrota() = default;

TDMCategFrota *TFormCategFrota::DMCategFrota() const
{
    // The static cast holds because this class's constructor is what supplies the module, and it
    // passes a TDMCategFrota.
    return static_cast<TDMCategFrota *>(Modulo());
}

// Indexes 0, 1 and 2 are description, first and last kilometre, as listed in
// DescricaoComissRegiao. Swapping the last two there would silently exchange DBEditInicial and
// DBEditFinal.
TFormComissRegiao::TFormComissRegiao(QWidget *parent)
    : TFormRegistroFrota(parent, new TDMComissRegiao, DescricaoComissRegiao())
    , DBEditDescricao(Campo(0))
    , DBEditInicial(Campo(1))
    , DBEditFinal(Campo(2))
{
}

TFormComissRegiao::~TFormComissRegiao() = default;

TDMComissRegiao *TFormComissRegiao::DMComissRegiao() const
{
    return static_cast<TDMComissRegiao *>(Modulo());
}
