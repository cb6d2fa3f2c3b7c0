#include "reports/FormRelBase.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/Listagens.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct TConsultasLookup
{
    const char *PorCodigo;
    const char *Listagem;
};

// The catalogue: kind 1 by code, kind 2 the listing.
TConsultasLookup Consultas(TLookupRel lookup)
{
    switch (lookup) {
    case TLookupRel::Empresa:
        return {"select pardes from emp join par on parcod = empparcod where empparcod = :0",
                "select empparcod as \"Código\", pardes as \"Descrição\" from emp join par on "
                "parcod = empparcod where pardes like :0 order by pardes"};
    case TLookupRel::EmpresaUsuario:
        return {"select pardes from emp join par on parcod = empparcod join usuemp on "
                "usuempempparcod = empparcod and usuempfunparcod = {usuario} where parsit = 'A' "
                "and empparcod = :0",
                "select empparcod as \"Código\", pardes as \"Descrição\" from emp join par on "
                "parcod = empparcod join usuemp on usuempempparcod = empparcod and "
                "usuempfunparcod = {usuario} "
                "where parsit = 'A' and pardes like :0 order by pardes"};
    case TLookupRel::Parceiro:
        return {"select pardes from par where parcod = :0",
                "select parcod as \"Código\", pardes as \"Descrição\", parfan as \"Fantasia\" "
                "from par where pardes like :0 order by pardes"};
    case TLookupRel::ParceiroPagar:
        return {"select pardes from par where parcod = :0",
                "select distinct parcod as \"Código\", pardes as \"Razão\", parfan as "
                "\"Fantasia\", parcnpjcpf as \"CNPJCPF\", parsit from par left join cli on "
                "cliparcod = parcod left join forn on forparcod = parcod left join rca on "
                "rcaparcod = parcod where pardes like :0 order by pardes"};
    case TLookupRel::Cliente:
        return {"select pardes from cli join par on parcod = cliparcod where cliparcod = :0",
                "select cliparcod as \"Código\", pardes as \"Descrição\" from cli join par on "
                "parcod = cliparcod where pardes like :0 order by pardes"};
    case TLookupRel::ClienteFantasia:
        return {"select parfan from cli join par on parcod = cliparcod where cliparcod = :0",
                "select cliparcod as \"Código\", parfan as \"Fantasia\" from cli join par on "
                "parcod = cliparcod where parfan like :0 order by parfan"};
    case TLookupRel::GrupoCliente:
        return {"select cg_descricao from cliente_grupo where cg_codigo = :0",
                "select cg_codigo as \"Código\", cg_descricao as \"Descrição\" from "
                "cliente_grupo where cg_descricao like :0 order by cg_descricao"};
    case TLookupRel::Representante:
        return {"select pardes from rca join par on parcod = rcaparcod where rcaparcod = :0",
                "select rcaparcod as \"Código\", pardes as \"Descrição\" from rca join par on "
                "parcod = rcaparcod where pardes like :0 order by pardes"};
    case TLookupRel::RepresentanteAtivo:
        return {"select pardes from rca join par on parcod = rcaparcod where parsit = 'A' and "
                "rcaparcod = :0",
                "select rcaparcod as \"Código\", pardes as \"Descrição\" from rca join par on "
                "parcod = rcaparcod where parsit = 'A' and pardes like :0 order by pardes"};
    case TLookupRel::CategoriaRepresentante:
        return {"select crdes from cr where crcod = :0",
                "select crcod as \"Código\", crdes as \"Descrição\" from cr where crdes like :0 "
                "order by crdes"};
    case TLookupRel::Promotor:
        return {"select pardes from prom join par on parcod = promparcod where promparcod = :0",
                "select promparcod as \"Código\", pardes as \"Descrição\" from prom join par on "
                "parcod = promparcod where pardes like :0 order by pardes"};
    case TLookupRel::Supervisor:
        return {"select pardes from supervisor join par on parcod = sup_parcod where "
                "sup_parcod = :0",
                "select sup_parcod as \"Código\", pardes as \"Descrição\" from supervisor join "
                "par on parcod = sup_parcod where pardes like :0 order by pardes"};
    case TLookupRel::TipoCobranca:
        return {"select tcdes from tc where tccod = :0",
                "select tccod as \"Código\", tcdes as \"Descrição\" from tc where tcdes like :0 "
                "order by tcdes"};
    case TLookupRel::Carteira:
        return {"select cart_descricao from carteiras where cart_codigo = :0",
                "select cart_codigo as \"Código\", cart_descricao as \"Descrição\" from "
                "carteiras where cart_descricao like :0 order by cart_descricao"};
    case TLookupRel::CarteiraCliente:
        return {"select clicartdes from clicart where clicartcod = :0",
                "select clicartcod as \"Código\", clicartdes as \"Descrição\" from clicart "
                "where clicartdes like :0 order by clicartdes"};
    case TLookupRel::CentroCusto:
        return {"select cc_descricao from centro_custo where cc_id = :0",
                "select cc_id as \"Código\", cc_descricao as \"Descrição\" from centro_custo "
                "where cc_descricao like :0 order by cc_descricao"};
    case TLookupRel::CentroCustoAtivo:
        return {"select cc_descricao from centro_custo where cc_nivel in (2, 3) and cc_ativo = "
                "'S' and cc_id = :0",
                "select cc_id as \"Código\", cc_descricao as \"Descrição\" from centro_custo "
                "where cc_nivel in (2, 3) and cc_ativo = 'S' and cc_descricao like :0 order by "
                "cc_descricao"};
    case TLookupRel::AreaVenda:
        return {"select av_descricao from area_venda where av_codigo = :0",
                "select av_codigo as \"Código\", av_descricao as \"Descrição\" from area_venda "
                "where av_descricao like :0 order by av_descricao"};
    case TLookupRel::Localidade:
        return {"select locdes from loc where loccod = :0",
                "select loccod as \"Código\", locdes as \"Descrição\" from loc where locdes "
                "like :0 order by locdes"};
    case TLookupRel::Conta:
        return {"select conta_descricao from conta where conta_id = :0",
                "select conta_id as \"Código\", conta_descricao as \"Descrição\" from conta "
                "where conta_descricao like :0 order by conta_descricao"};
    case TLookupRel::ContaAtiva:
        return {"select conta_descricao from conta where coalesce(conta_status, '') <> 'I' and "
                "conta_id = :0",
                "select conta_id as \"Código\", conta_codigo as \"Conta\", conta_descricao as "
                "\"Descrição\", gc_descricao as \"Grupo\" from conta left join grupo_conta on "
                "gc_id = conta_gc_id where coalesce(conta_status, '') <> 'I' and "
                "conta_descricao like :0 order by conta_descricao"};
    case TLookupRel::GrupoConta:
        return {"select gc_descricao from grupo_conta where gc_id = :0",
                "select gc_id as \"Código\", gc_descricao as \"Descrição\" from grupo_conta "
                "where gc_descricao like :0 order by gc_descricao"};
    case TLookupRel::Funcionario:
        return {"select pardes from fun join par on parcod = funparcod where funparcod = :0",
                "select funparcod as \"Código\", pardes as \"Descrição\" from fun join par on "
                "parcod = funparcod where pardes like :0 order by pardes"};
    case TLookupRel::Caixa:
        return {"select cxdes from cx where cxcod = :0",
                "select cxcod as \"Código\", cxdes as \"Descrição\" from cx where cxdes like :0 "
                "order by cxdes"};
    case TLookupRel::PontoVenda:
        return {"select pdvdes from pdv.pdv where pdvcod = :0 limit 1",
                "select distinct pdvcod as \"Código\", pdvdes as \"Descrição\" from pdv.pdv "
                "where pdvdes like :0 order by pdvdes"};
    case TLookupRel::FornecedorProduto:
        return {"select pardes from par where parcod = :0 and exists (select 1 from fpe where "
                "fpeforparcod = parcod)",
                "select distinct parcod as \"Código\", pardes as \"Descrição\" from par join fpe "
                "on fpeforparcod = parcod where pardes like :0 order by pardes"};
    case TLookupRel::Fornecedor:
        return {"select pardes from forn join par on parcod = forparcod where forparcod = :0",
                "select forparcod as \"Código\", pardes as \"Descrição\", parfan as "
                "\"Fantasia\", parcnpjcpf as \"CNPJ/CPF\", parierg as \"IE\", mundes as "
                "\"Município\", munufsigla as \"UF\" from forn join par on parcod = forparcod "
                "left join mun on muncod = parmuncod where pardes like :0 order by pardes"};
    case TLookupRel::Motorista:
        return {"select pardes from mot join par on parcod = motparcod where motparcod = :0",
                "select motparcod as \"Código\", pardes as \"Descrição\" from mot join par on "
                "parcod = motparcod where pardes like :0 order by pardes"};
    case TLookupRel::Veiculo:
        return {"select veides from vei where veiplaca = :0",
                "select veiplaca as \"Código\", veides || ' Placa: ' || veiplaca as "
                "\"Descrição\" from vei where veides like :0 order by veides"};
    case TLookupRel::Estado:
        return {"select ufdes from uf where ufsigla = :0",
                "select ufsigla as \"Código\", ufdes as \"Descrição\" from uf where ufdes like "
                ":0 order by ufdes"};
    case TLookupRel::Municipio:
        return {"select mundes from mun where muncod = :0",
                "select muncod as \"Código\", mundes as \"Descrição\", munufsigla as \"UF\" "
                "from mun where mundes like :0 order by mundes"};
    case TLookupRel::Rota:
        return {"select rotades from rota where rotacod = :0",
                "select rotacod as \"Código\", rotades as \"Descrição\" from rota where rotades "
                "like :0 order by rotades"};
    case TLookupRel::Regiao:
        return {"select rades from ra where racod = :0",
                "select racod as \"Código\", rades as \"Descrição\" from ra where rades like :0 "
                "order by rades"};
    case TLookupRel::Produto:
        return {"select prodes from pro where procod = :0",
                "select procod as \"Código\", prodes as \"Descrição\" from pro where prodes like "
                ":0 order by prodes"};
    case TLookupRel::Marca:
        return {"select marcasdes from marcas where marcascod = :0",
                "select marcascod as \"Código\", marcasdes as \"Descrição\" from marcas where "
                "marcasdes like :0 order by marcasdes"};
    case TLookupRel::Familia:
        return {"select famdes from fam where famcod = :0",
                "select famcod as \"Código\", famdes as \"Descrição\" from fam where famdes like "
                ":0 order by famdes"};
    case TLookupRel::Aplicacao:
        return {"select appdes from app where appcod = :0",
                "select appcod as \"Código\", appdes as \"Descrição\" from app where appdes like "
                ":0 order by appdes"};
    case TLookupRel::OperacaoFiscal:
        return {"select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf where opnfcod = :0",
                "select opnfcod as \"Código\", opnfdes || ' - ' || coalesce(opnfsta, '') as "
                "\"Descrição\" from opnf where opnfdes like :0 order by opnfdes"};
    case TLookupRel::TipoOperacao:
        return {"select topnfdes from topnf where topnfcod = :0",
                "select topnfcod as \"Código\", topnfdes as \"Descrição\" from topnf where "
                "topnfdes like :0 order by topnfdes"};
    case TLookupRel::PlanoPagamento:
        return {"select plpgdes from plpg where plpgcod = :0",
                "select plpgcod as \"Código\", plpgdes as \"Descrição\" from plpg where plpgdes "
                "like :0 order by plpgdes"};
    }
    return {"", ""};
}

TLabel *Rotulo(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *l = new TLabel(pai);
    l->setObjectName(nome);
    l->SetCaption(texto);
    return l;
}

} // namespace

TSQLLookupEvent ConsultaLookupRel(TLookupRel lookup)
{
    const TConsultasLookup c = Consultas(lookup);
    QString porCodigo = QString::fromUtf8(c.PorCodigo);
    QString listagem = QString::fromUtf8(c.Listagem);
    // The user's companies: the logged user's code (a number of the session, not typed text).
    const QString usuario = QString::number(Sessao.CodigoUsuario);
    porCodigo.replace(QStringLiteral("{usuario}"), usuario);
    listagem.replace(QStringLiteral("{usuario}"), usuario);
    return ConsultasLookup(porCodigo, listagem);
}

// --- TPedidoRelatorio --------------------------------------------------------------------

void TPedidoRelatorio::Texto(const QString &nome, const QString &valor)
{
    itens_ << TItem{nome, valor.trimmed(), QDate(), false};
}

void TPedidoRelatorio::TextoVazio(const QString &nome, const QString &valor)
{
    itens_ << TItem{nome, valor.trimmed(), QDate(), true};
}

void TPedidoRelatorio::Edit(const QString &nome, const TEdit *edit)
{
    Texto(nome, edit->Text());
}

void TPedidoRelatorio::Indice(const QString &nome, int indice, int soma)
{
    Texto(nome, QString::number(indice + soma));
}

void TPedidoRelatorio::Marca(const QString &nome, const TCheckBox *marca, const QString &sim,
                             const QString &nao)
{
    Texto(nome, marca->Checked() ? sim : nao);
}

void TPedidoRelatorio::Lista(const QString &nome, TEdit *codigo, TEdit *descricao)
{
    Texto(nome, RetornaCodigosFiltro(codigo, descricao, false));
}

void TPedidoRelatorio::Data(const QString &nome, const QDate &data)
{
    itens_ << TItem{nome, QString(), data, false};
}

void TPedidoRelatorio::GrupoData(const QString &k, const TGrupoDataRel &grupo)
{
    Texto(QStringLiteral("P_DTQD") + k,
          grupo.Qualquer && grupo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    Data(QStringLiteral("P_DTDE") + k, grupo.De->Date());
    Data(QStringLiteral("P_DTATE") + k, grupo.Ate->Date());
}

void TPedidoRelatorio::GrupoDataTipo(const QString &k, const TGrupoDataRel &grupo, int soma)
{
    Texto(QStringLiteral("P_DTQD") + k,
          grupo.Qualquer && grupo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    Indice(QStringLiteral("P_TPDT") + k, grupo.Tipo ? grupo.Tipo->ItemIndex() : 0, soma);
    Data(QStringLiteral("P_DTDE") + k, grupo.De->Date());
    Data(QStringLiteral("P_DTATE") + k, grupo.Ate->Date());
}

void TPedidoRelatorio::Padrao(const QString &nome, const TEdit *edit)
{
    const QString texto = edit->Text().trimmed();
    Texto(nome, texto.isEmpty() ? QString() : QLatin1Char('%') + texto + QLatin1Char('%'));
}

QList<QPair<QString, QString>> TPedidoRelatorio::Pares() const
{
    QList<QPair<QString, QString>> pares;
    for (const TItem &i : itens_) {
        const QString valor = i.Data.isValid()
                                  ? i.Data.toString(QStringLiteral("yyyy-MM-dd"))
                                  : (i.Valor.isEmpty() && !i.Vazio ? QStringLiteral("0") : i.Valor);
        pares << qMakePair(i.Nome, valor);
    }
    return pares;
}

TRelatorioVisualizador TPedidoRelatorio::ParaVisualizador(const QString &relatorio) const
{
    TRelatorioVisualizador r(relatorio);
    for (const auto &[nome, valor] : Pares())
        r.AdicionarParametro(nome, valor);
    return r;
}

QString TPedidoRelatorio::ParaGerenciador() const
{
    QString texto;
    for (const TItem &i : itens_) {
        const QString valor = i.Data.isValid()
                                  ? i.Data.toString(QStringLiteral("dd/MM/yyyy"))
                                  : (i.Valor.isEmpty() && !i.Vazio ? QStringLiteral("0") : i.Valor);
        texto += valor.isEmpty() ? i.Nome + QStringLiteral("=&") : MontaParametroURL(i.Nome, valor);
    }
    if (texto.endsWith(QLatin1Char('&')))
        texto.chop(1);
    return texto;
}

// --- TFormRelBase ------------------------------------------------------------------------

TFormRelBase::TFormRelBase(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                           const QString &tituloPainel)
    : TFormBase(parent)
{
    setObjectName(nomeObjeto);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(1100, 680);
    PanelTitulo = CriaPainelTitulo(this, tituloPainel);
    AdicionaBarraTopo(PanelTitulo);

    auto *layout = new QVBoxLayout(Cliente());
    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    GroupBoxFiltros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    grade_ = new QGridLayout(GroupBoxFiltros);
    grade_->setColumnStretch(3, 1);
    grade_->setColumnStretch(7, 1);
    layout->addWidget(GroupBoxFiltros);
    opcoes_ = new QGridLayout;
    layout->addLayout(opcoes_);

    rgFormato = new TRadioGroup(Cliente());
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    rgFormato->SetCaption(QStringLiteral("Formato"));
    rgFormato->SetColumns(3);
    rgFormato->Items().AddStrings(
        {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetItemIndex(0);
    bbImprimir = new TBitBtn(Cliente());
    bbImprimir->setObjectName(QStringLiteral("bbImprimir"));
    bbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    bbImprimir->OnClick = {this, [this](QObject *s) { bbImprimirClick(s); }};
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(rgFormato, 1);
    rodape->addWidget(bbImprimir, 0, Qt::AlignBottom);
    layout->addLayout(rodape);
    layout->addStretch(1);
}

TFormRelBase::~TFormRelBase() = default;

void TFormRelBase::FormCreate(QObject *)
{
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : datas_)
        d->SetDate(hoje);
    for (TComboBox *c : tiposCobranca_)
        CarregaTiposDocumentoCobranca(c);
}

TGrupoDataRel TFormRelBase::GrupoData(const QString &rotulo, const QString &k,
                                      const QStringList &tipos, const QString &nomeTipo,
                                      bool qualquer)
{
    QWidget *p = GroupBoxFiltros;
    TGrupoDataRel g;
    ProximaLinhaInteira();
    grade_->addWidget(Rotulo(p, QStringLiteral("LabelData") + k, rotulo), linha_, 0);
    auto *h = new QHBoxLayout;
    if (!tipos.isEmpty()) {
        g.Tipo = new TComboBox(p);
        g.Tipo->setObjectName(nomeTipo);
        g.Tipo->SetStyle(csDropDownList);
        g.Tipo->Items().AddStrings(tipos);
        g.Tipo->SetItemIndex(0);
        h->addWidget(g.Tipo);
    }
    const auto picker = [p](const QString &nome) {
        auto *d = new TDateTimePicker(p);
        d->setObjectName(nome);
        d->SetDate(QDate(2001, 10, 8));
        return d;
    };
    g.De = picker(QStringLiteral("Dti") + k);
    g.Ate = picker(QStringLiteral("Dtf") + k);
    h->addWidget(g.De);
    h->addWidget(Rotulo(p, QStringLiteral("LabelAte") + k, QStringLiteral("Até")));
    h->addWidget(g.Ate);
    if (qualquer) {
        g.Qualquer = new TCheckBox(p);
        g.Qualquer->setObjectName(QStringLiteral("cbQualquerdata") + k);
        g.Qualquer->SetCaption(QStringLiteral("Qualquer data"));
        h->addWidget(g.Qualquer);
    }
    h->addStretch(1);
    grade_->addLayout(h, linha_++, 1, 1, 7);
    datas_ << g.De << g.Ate;
    return g;
}

std::pair<int, int> TFormRelBase::ProximaCasa()
{
    // Two filters a row: label, code, list button and description on each side.
    const std::pair<int, int> casa{linha_, metade_ ? 4 : 0};
    if (metade_)
        ++linha_;
    metade_ = !metade_;
    return casa;
}

void TFormRelBase::ProximaLinhaInteira()
{
    if (metade_) {
        ++linha_;
        metade_ = false;
    }
}

void TFormRelBase::NaoPreenche(const TGrupoDataRel &grupo)
{
    datas_.removeAll(grupo.De);
    datas_.removeAll(grupo.Ate);
}

TEdit *TFormRelBase::Codigo(const QString &rotulo, const QString &nomeCodigo, TLookupRel lookup,
                            bool multi, TEdit **descricao)
{
    return Codigo(rotulo, nomeCodigo, ConsultaLookupRel(lookup), multi, descricao);
}

TEdit *TFormRelBase::Codigo(const QString &rotulo, const QString &nomeCodigo,
                            const TSQLLookupEvent &sql, bool multi, TEdit **descricao)
{
    QWidget *p = GroupBoxFiltros;
    const auto [linha, coluna] = ProximaCasa();
    grade_->addWidget(Rotulo(p, QStringLiteral("Label") + nomeCodigo, rotulo), linha, coluna);
    auto *codigo = new TEdit(p);
    codigo->setObjectName(nomeCodigo);
    codigo->setFixedWidth(70);
    auto *botao = new TSpeedButton(p);
    botao->setObjectName(QStringLiteral("bb") + nomeCodigo.mid(4));
    botao->SetCaption(QStringLiteral("..."));
    auto *des = new TEdit(p);
    des->setObjectName(nomeCodigo + QStringLiteral("Des"));
    des->SetReadOnly(true);
    grade_->addWidget(codigo, linha, coluna + 1);
    grade_->addWidget(botao, linha, coluna + 2);
    grade_->addWidget(des, linha, coluna + 3);
    if (sql)
        TCriadorLookup::Create(codigo, {des}, botao, sql)->SetSelecaoMultipla(multi);
    if (descricao)
        *descricao = des;
    return codigo;
}

TEdit *TFormRelBase::Texto(const QString &rotulo, const QString &nome, int largura)
{
    QWidget *p = GroupBoxFiltros;
    const auto [linha, coluna] = ProximaCasa();
    grade_->addWidget(Rotulo(p, QStringLiteral("Label") + nome, rotulo), linha, coluna);
    auto *e = new TEdit(p);
    e->setObjectName(nome);
    e->setFixedWidth(largura);
    grade_->addWidget(e, linha, coluna + 1, 1, 3, Qt::AlignLeft);
    return e;
}

TEdit *TFormRelBase::Valor(const QString &rotulo, const QString &nome)
{
    TEdit *e = Texto(rotulo, nome, 100);
    e->OnExit = {e, [e](QObject *) { EditValorExit(e); }};
    return e;
}

TComboBox *TFormRelBase::Combo(const QString &rotulo, const QString &nome, const QStringList &itens)
{
    QWidget *p = GroupBoxFiltros;
    const auto [linha, coluna] = ProximaCasa();
    grade_->addWidget(Rotulo(p, QStringLiteral("Label") + nome, rotulo), linha, coluna);
    auto *c = new TComboBox(p);
    c->setObjectName(nome);
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    grade_->addWidget(c, linha, coluna + 1, 1, 3, Qt::AlignLeft);
    return c;
}

TRadioGroup *TFormRelBase::Radio(const QString &titulo, const QString &nome,
                                 const QStringList &itens, int colunas)
{
    auto *r = new TRadioGroup(Cliente());
    r->setObjectName(nome);
    r->SetCaption(titulo);
    r->SetColumns(colunas > 0 ? colunas : int(itens.size()));
    r->Items().AddStrings(itens);
    r->SetItemIndex(0);
    PoeOpcao(r);
    return r;
}

TCheckBox *TFormRelBase::Check(const QString &titulo, const QString &nome, bool marcada)
{
    auto *c = new TCheckBox(Cliente());
    c->setObjectName(nome);
    c->SetCaption(titulo);
    c->SetChecked(marcada);
    PoeOpcao(c);
    return c;
}

QList<TCheckBox *> TFormRelBase::Marcas(const QString &titulo, const QString &nomeGrupo,
                                        const QList<TMarcaRel> &marcas)
{
    auto *grupo = new TGroupBox(titulo, Cliente());
    grupo->setObjectName(nomeGrupo);
    auto *h = new QHBoxLayout(grupo);
    QList<TCheckBox *> caixas;
    for (const TMarcaRel &m : marcas) {
        auto *c = new TCheckBox(grupo);
        c->setObjectName(m.Nome);
        c->SetCaption(m.Titulo);
        c->SetChecked(m.Marcada);
        h->addWidget(c);
        caixas << c;
    }
    h->addStretch(1);
    PoeOpcao(grupo);
    return caixas;
}

void TFormRelBase::PoeOpcao(QWidget *opcao)
{
    // Three options a row under the filters.
    opcoes_->addWidget(opcao, opcao_ / 3, opcao_ % 3);
    ++opcao_;
}

void TFormRelBase::CarregaTiposCobranca(TComboBox *combo)
{
    tiposCobranca_ << combo;
}

void TFormRelBase::EditValorExit(TEdit *edit)
{
    QString texto = edit->Text();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    edit->SetText(texto);
}

TFormatoRelatorio TFormRelBase::Formato() const
{
    switch (rgFormato->ItemIndex()) {
    case 1:
        return frPDF;
    case 2:
        return frXLS;
    default:
        return frVisualizar;
    }
}

TPedidoRelatorio TFormRelBase::Pedido() const
{
    TPedidoRelatorio pedido;
    Parametros(pedido);
    return pedido;
}

void TFormRelBase::bbImprimirClick(QObject *)
{
    if (!Verifica())
        return;
    const TPedidoRelatorio pedido = Pedido();
    if (!OperacaoGerenciador().isEmpty()) {
        AbreGerenciadorImpressao(OperacaoGerenciador(), pedido.ParaGerenciador());
        return;
    }
    pedido.ParaVisualizador(NomeRelatorio()).Gerar(Formato());
}
