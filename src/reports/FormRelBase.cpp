/*
 * Builds report filter screens and turns what the user filled in into report parameters. A
 * catalogue describes each lookup as data, from which ConsultaLookupRel writes the by-code query
 * and the listing query. The form's builder methods place labelled filters on a two-sided grid and
 * options three to a row below it, and FormCreate later fills the dates and combos they
 * registered. On printing, Verifica can stop the request; then Parametros fills a TPedidoRelatorio
 * for the viewer, or a text goes to the print manager when OperacaoGerenciador names an operation.
 * Parameters keep the order in which they were added.
 */
#include "reports/FormRelBase.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "platform/rtl/Exceptions.h"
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
#include "platform/ui/SpinEdit.h"
#include "products/CamposCadastroProduto.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A lookup of the catalogue as data: its table, code and description, and what its listing
// shows besides. A variant is its base with what it changes.
struct TTabelaLookup
{
    QString De;        // the table and its joins
    QString Codigo;    // the code column
    QString Descricao; // the description (kind 1's result, the listing's second column)
    QString Filtro;    // what the listing's "like" filters; empty: the description
    QString Colunas;   // the listing's columns after code and description (", x as \"X\"")
    QString Restricao; // a condition both kinds keep ("parsit <> 'I'")
    QString Juncoes;   // joins of the listing only
    // Set where the joins can repeat a code: the listing then uses "distinct" and the by-code
    // query "limit 1".
    bool Distinto = false;
    // Both titles become quoted column aliases in the listing, so they can't contain a double
    // quote.
    QString TituloCodigo = QStringLiteral("Código");
    QString TituloDescricao = QStringLiteral("Descrição");

    // Works on a copy, so a variant can change any field without touching its base.
    TTabelaLookup Com(const std::function<void(TTabelaLookup &)> &diferencas) const
    {
        TTabelaLookup v = *this;
        diferencas(v);
        return v;
    }
};

TTabelaLookup Tabela(const char *de, const char *codigo, const char *descricao,
                     const char *colunas = "")
{
    TTabelaLookup t;
    t.De = QString::fromUtf8(de);
    t.Codigo = QString::fromUtf8(codigo);
    t.Descricao = QString::fromUtf8(descricao);
    t.Colunas = QString::fromUtf8(colunas);
    return t;
}

// A party of a role: the role's table joined to `par`.
TTabelaLookup Papel(const char *tabela, const char *codigo)
{
    TTabelaLookup t;
    // Papel("cli", "cliparcod") gives "cli join par on parcod = cliparcod". Every column of `par`
    // can then be used in the description, the extra columns and the restrictions.
    t.De = QString::fromUtf8(tabela) + QStringLiteral(" join par on parcod = ") +
           QString::fromUtf8(codigo);
    t.Codigo = QString::fromUtf8(codigo);
    t.Descricao = QStringLiteral("pardes");
    return t;
}

// Adds to the conditions already there instead of replacing them, so a variant keeps its base's
// restriction. The text is joined without parentheses; a condition with a top-level "or" must
// bring its own.
void Restringe(TTabelaLookup &t, const QString &condicao)
{
    t.Restricao =
        t.Restricao.isEmpty() ? condicao : t.Restricao + QStringLiteral(" and ") + condicao;
}

// The catalogue.
TTabelaLookup TabelaLookup(TLookupRel lookup)
{
    // Variants call this function again for their base, so a change to Parceiro also reaches
    // ParceiroAtivo, ParceiroHistorico, ParceiroPagar and FornecedorProduto.
    switch (lookup) {
    case TLookupRel::Empresa:
        return Papel("emp", "empparcod");
    case TLookupRel::EmpresaUsuario:
        return TabelaLookup(TLookupRel::Empresa).Com([](TTabelaLookup &t) {
            // The join goes in De, not in Juncoes, so that a typed code is also limited to the
            // user's companies. ConsultaLookupRel replaces {usuario}.
            t.De += QStringLiteral(" join usuemp on usuempempparcod = empparcod and "
                                   "usuempfunparcod = {usuario}");
            Restringe(t, QStringLiteral("parsit = 'A'"));
        });
    case TLookupRel::Parceiro:
        return Tabela("par", "parcod", "pardes", ", parfan as \"Fantasia\"");
    case TLookupRel::ParceiroAtivo:
        return TabelaLookup(TLookupRel::Parceiro).Com([](TTabelaLookup &t) {
            // The coalesce keeps parties whose status is null, which a bare <> would drop. The
            // variants that test parsit = 'A' do leave them out.
            Restringe(t, QStringLiteral("coalesce(parsit, '') <> 'I'"));
        });
    case TLookupRel::ParceiroHistorico:
        return TabelaLookup(TLookupRel::Parceiro).Com([](TTabelaLookup &t) {
            t.Distinto = true;
            t.TituloCodigo = QStringLiteral("Codigo");
            t.TituloDescricao = QStringLiteral("cliente");
        });
    case TLookupRel::ParceiroPagar:
        return TabelaLookup(TLookupRel::Parceiro).Com([](TTabelaLookup &t) {
            t.Distinto = true;
            t.TituloDescricao = QStringLiteral("Razão");
            t.Colunas += QStringLiteral(", parcnpjcpf as \"CNPJCPF\", parsit");
            // Left joins keep parties that have none of the three roles. Being listing joins, they
            // play no part in finding a typed code.
            t.Juncoes = QStringLiteral(" left join cli on cliparcod = parcod left join forn on "
                                       "forparcod = parcod left join rca on rcaparcod = parcod");
        });
    case TLookupRel::Cliente:
        return Papel("cli", "cliparcod");
    case TLookupRel::ClienteFantasia:
        return TabelaLookup(TLookupRel::Cliente).Com([](TTabelaLookup &t) {
            // Replacing the description changes the by-code result, the listing's second column
            // and the text that "like" filters, since no Filtro is set.
            t.Descricao = QStringLiteral("parfan");
            t.TituloDescricao = QStringLiteral("Fantasia");
        });
    case TLookupRel::GrupoCliente:
        return Tabela("cliente_grupo", "cg_codigo", "cg_descricao");
    case TLookupRel::Representante:
        return Papel("rca", "rcaparcod");
    case TLookupRel::RepresentanteAtivo:
        return TabelaLookup(TLookupRel::Representante).Com([](TTabelaLookup &t) {
            Restringe(t, QStringLiteral("parsit = 'A'"));
        });
    case TLookupRel::CategoriaRepresentante:
        return Tabela("cr", "crcod", "crdes");
    case TLookupRel::Promotor:
        return Papel("prom", "promparcod");
    case TLookupRel::Supervisor:
        return Papel("supervisor", "sup_parcod");
    case TLookupRel::TipoCobranca:
        return Tabela("tc", "tccod", "tcdes");
    case TLookupRel::TipoCobrancaBaixa:
        return TabelaLookup(TLookupRel::TipoCobranca).Com([](TTabelaLookup &t) {
            t.Colunas = QStringLiteral(", tcbaidoc as \"BAIXA AUTOMATICA\", tclancx as \"LANC NO "
                                       "CAIXA\"");
        });
    case TLookupRel::Carteira:
        return Tabela("carteiras", "cart_codigo", "cart_descricao");
    case TLookupRel::CarteiraCliente:
        return Tabela("clicart", "clicartcod", "clicartdes");
    case TLookupRel::CentroCusto:
        return Tabela("centro_custo", "cc_id", "cc_descricao");
    case TLookupRel::CentroCustoAtivo:
        return TabelaLookup(TLookupRel::CentroCusto).Com([](TTabelaLookup &t) {
            // The restriction is in both queries, so typing the code of an inactive centre, or of
            // one at another level, finds nothing.
            Restringe(t, QStringLiteral("cc_nivel in (2, 3) and cc_ativo = 'S'"));
        });
    case TLookupRel::AreaVenda:
        return Tabela("area_venda", "av_codigo", "av_descricao");
    case TLookupRel::Localidade:
        return Tabela("loc", "loccod", "locdes");
    case TLookupRel::Conta:
        return Tabela("conta", "conta_id", "conta_descricao");
    case TLookupRel::ContaAtiva:
        return TabelaLookup(TLookupRel::Conta).Com([](TTabelaLookup &t) {
            Restringe(t, QStringLiteral("coalesce(conta_status, '') <> 'I'"));
            t.Colunas = QStringLiteral(", conta_codigo as \"Conta\", gc_descricao as \"Grupo\"");
            // gc_descricao in the extra columns comes from this join. An account without a group
            // still appears, with that column null.
            t.Juncoes = QStringLiteral(" left join grupo_conta on gc_id = conta_gc_id");
        });
    case TLookupRel::GrupoConta:
        return Tabela("grupo_conta", "gc_id", "gc_descricao");
    case TLookupRel::Funcionario:
        return Papel("fun", "funparcod");
    case TLookupRel::Usuario:
        // A party may hold more than one login: one line per party.
        return Papel("usu", "usufunparcod").Com([](TTabelaLookup &t) { t.Distinto = true; });
    case TLookupRel::Caixa:
        return Tabela("cx", "cxcod", "cxdes");
    case TLookupRel::PontoVenda:
        // A point of sale has a row per station: one description per code.
        return Tabela("pdv.pdv", "pdvcod", "pdvdes").Com([](TTabelaLookup &t) {
            t.Distinto = true;
        });
    case TLookupRel::FornecedorProduto:
        return TabelaLookup(TLookupRel::Parceiro).Com([](TTabelaLookup &t) {
            // The base's trade name column is dropped, leaving code and description.
            t.Colunas.clear();
            // "exists" gives one row per party however many products it supplies, where a join
            // would repeat it. The party needs no row in `forn`.
            Restringe(t, QStringLiteral("exists (select 1 from fpe where fpeforparcod = parcod)"));
        });
    case TLookupRel::Fornecedor:
        return Papel("forn", "forparcod").Com([](TTabelaLookup &t) {
            t.Colunas = QStringLiteral(", parfan as \"Fantasia\", parcnpjcpf as \"CNPJ/CPF\", "
                                       "parierg as \"IE\", mundes as \"Município\", munufsigla as "
                                       "\"UF\"");
            // Supplies mundes and munufsigla to the columns above; a left join, so a supplier
            // without a municipality is still listed.
            t.Juncoes = QStringLiteral(" left join mun on muncod = parmuncod");
        });
    case TLookupRel::FornecedorAtivo:
        return Papel("forn", "forparcod").Com([](TTabelaLookup &t) {
            Restringe(t, QStringLiteral("parsit = 'A'"));
        });
    case TLookupRel::FornecedorCNPJ:
        return Papel("forn", "forparcod").Com([](TTabelaLookup &t) {
            t.Colunas = QStringLiteral(", parcnpjcpf as \"CNPJ\"");
        });
    case TLookupRel::Motorista:
        return Papel("mot", "motparcod");
    case TLookupRel::Veiculo:
        // The listing shows the description with the plate, but the filter looks at veides alone,
        // so the fixed " Placa: " text can't match a search.
        return Tabela("vei", "veiplaca", "veides || ' Placa: ' || veiplaca")
            .Com([](TTabelaLookup &t) { t.Filtro = QStringLiteral("veides"); });
    case TLookupRel::Estado:
        return Tabela("uf", "ufsigla", "ufdes");
    case TLookupRel::Municipio:
        return Tabela("mun", "muncod", "mundes", ", munufsigla as \"UF\"");
    case TLookupRel::Rota:
        return Tabela("rota", "rotacod", "rotades");
    case TLookupRel::Regiao:
        return Tabela("ra", "racod", "rades");
    case TLookupRel::Produto:
        return Tabela("pro", "procod", "prodes");
    case TLookupRel::Marca:
        return Tabela("marcas", "marcascod", "marcasdes");
    case TLookupRel::Familia:
        return Tabela("fam", "famcod", "famdes");
    case TLookupRel::Aplicacao:
        return Tabela("app", "appcod", "appdes");
    case TLookupRel::OperacaoFiscal:
        // Without the coalesce a null opnfsta would make the whole description null.
        return Tabela("opnf", "opnfcod", "opnfdes || ' - ' || coalesce(opnfsta, '')")
            .Com([](TTabelaLookup &t) { t.Filtro = QStringLiteral("opnfdes"); });
    case TLookupRel::TipoOperacao:
        return Tabela("topnf", "topnfcod", "topnfdes");
    case TLookupRel::PlanoPagamento:
        return Tabela("plpg", "plpgcod", "plpgdes");
    case TLookupRel::Carregamento:
        // The loadings that carried invoices, described by their driver.
        return Tabela("car join nf on nfcarcod = carcod and nfempparcod = carempparcod left join "
                      "par on parcod = carmotparcod",
                      "carcod", "coalesce(pardes, '')")
            .Com([](TTabelaLookup &t) { t.Distinto = true; });
    }
    // Reached only by a value outside the cases. Since the switch has no default, compilers can
    // warn when a new lookup is left without a case.
    return {};
}

TLabel *Rotulo(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *l = new TLabel(pai);
    l->setObjectName(nome);
    l->SetCaption(texto);
    return l;
}

} // namespace

// Assembles the two texts from one catalogue entry. RepresentanteAtivo, for example, gives "select
// pardes from rca join par on parcod = rcaparcod where parsit = 'A' and rcaparcod = :0" by code,
// and a listing with the same restriction and "pardes like :0".
TSQLLookupEvent ConsultaLookupRel(TLookupRel lookup)
{
    const TTabelaLookup t = TabelaLookup(lookup);
    // The trailing " and " lets the restriction stand before the condition that both queries
    // always have; with no restriction nothing is added.
    const QString restricao =
        t.Restricao.isEmpty() ? QString() : t.Restricao + QStringLiteral(" and ");
    QString porCodigo = QStringLiteral("select ") + t.Descricao + QStringLiteral(" from ") + t.De +
                        QStringLiteral(" where ") + restricao + t.Codigo + QStringLiteral(" = :0") +
                        (t.Distinto ? QStringLiteral(" limit 1") : QString());
    // "order by 2" sorts by the description whatever expression it is. Juncoes enters here and not
    // in the by-code text.
    QString listagem =
        QStringLiteral("select ") + (t.Distinto ? QStringLiteral("distinct ") : QString()) +
        t.Codigo + QStringLiteral(" as \"") + t.TituloCodigo + QStringLiteral("\", ") +
        t.Descricao + QStringLiteral(" as \"") + t.TituloDescricao + QStringLiteral("\"") +
        t.Colunas + QStringLiteral(" from ") + t.De + t.Juncoes + QStringLiteral(" where ") +
        restricao + (t.Filtro.isEmpty() ? t.Descricao : t.Filtro) +
        QStringLiteral(" like :0 order by 2");
    // The user's companies: the logged user's code (a number of the session, not typed text).
    const QString usuario = QString::number(Sessao.CodigoUsuario);
    // The user's code becomes part of the text now, so a query built before a change of user keeps
    // the earlier code. Entries without the marker pass through unchanged.
    porCodigo.replace(QStringLiteral("{usuario}"), usuario);
    listagem.replace(QStringLiteral("{usuario}"), usuario);
    return ConsultasLookup(porCodigo, listagem);
}

// --- TPedidoRelatorio --------------------------------------------------------------------

void TPedidoRelatorio::Texto(const QString &nome, const QString &valor)
{
    // The false flag means that a value left empty after trimming is sent as "0".
    itens_ << TItem{nome, valor.trimmed(), QDate(), false};
}

void TPedidoRelatorio::TextoVazio(const QString &nome, const QString &valor)
{
    // The true flag keeps an empty value empty, for parameters where "0" would be a different
    // answer.
    itens_ << TItem{nome, valor.trimmed(), QDate(), true};
}

void TPedidoRelatorio::Edit(const QString &nome, const TEdit *edit)
{
    Texto(nome, edit->Text());
}

void TPedidoRelatorio::Inteiro(const QString &nome, TEdit *edit, TEdit *descricao)
{
    // "VÁRIOS" in the code field stands for several chosen codes, which are then sent as a list.
    // Without a description field that branch is skipped and the word, not being a number, is sent
    // as 0.
    if (descricao && edit->Text() == QStringLiteral("VÁRIOS")) {
        Lista(nome, edit, descricao);
        return;
    }
    Texto(nome, QString::number(CodigoInteiro(edit)));
}

// Reads the field as a whole number: " 007 " gives 7, while an empty text, "12a" or a number too
// large for 64 bits gives 0.
qlonglong TPedidoRelatorio::CodigoInteiro(const TEdit *edit)
{
    bool ok = false;
    const qlonglong n = edit->Text().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void TPedidoRelatorio::Indice(const QString &nome, int indice, int soma)
{
    // `soma` shifts the zero-based index to the report's numbering: index 2 with soma 1 is sent as
    // "3".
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
    // The date is kept as a date because the viewer and the print manager write it differently. An
    // invalid date is sent as "0", through the same rule as an empty text.
    itens_ << TItem{nome, QString(), data, false};
}

void TPedidoRelatorio::GrupoData(const QString &k, const TGrupoDataRel &grupo)
{
    // A group without the "any date" box counts as not checked. Both dates are sent even when the
    // box is checked, so the report has to look at this flag first.
    Texto(QStringLiteral("P_DTQD") + k,
          grupo.Qualquer && grupo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    Data(QStringLiteral("P_DTDE") + k, grupo.De->Date());
    Data(QStringLiteral("P_DTATE") + k, grupo.Ate->Date());
}

void TPedidoRelatorio::GrupoDataTipo(const QString &k, const TGrupoDataRel &grupo, int soma)
{
    Texto(QStringLiteral("P_DTQD") + k,
          grupo.Qualquer && grupo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    // A group built without types still sends the parameter, as index 0 plus `soma`.
    Indice(QStringLiteral("P_TPDT") + k, grupo.Tipo ? grupo.Tipo->ItemIndex() : 0, soma);
    Data(QStringLiteral("P_DTDE") + k, grupo.De->Date());
    Data(QStringLiteral("P_DTATE") + k, grupo.Ate->Date());
}

void TPedidoRelatorio::Padrao(const QString &nome, const TEdit *edit)
{
    const QString texto = edit->Text().trimmed();
    // The text is wrapped for a "like": "abc" becomes "%abc%". An empty text gets no wildcards and
    // so ends up as "0".
    Texto(nome, texto.isEmpty() ? QString() : QLatin1Char('%') + texto + QLatin1Char('%'));
}

QList<QPair<QString, QString>> TPedidoRelatorio::Pares() const
{
    QList<QPair<QString, QString>> pares;
    for (const TItem &i : itens_) {
        // A valid date wins, written as year-month-day. Otherwise an empty text becomes "0" unless
        // the item was added with TextoVazio.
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
        // Same choice as in Pares, but with the date written day/month/year; a new rule for values
        // has to be put in both places.
        const QString valor = i.Data.isValid()
                                  ? i.Data.toString(QStringLiteral("dd/MM/yyyy"))
                                  : (i.Valor.isEmpty() && !i.Vazio ? QStringLiteral("0") : i.Valor);
        // The value can be empty here only for a TextoVazio item; it is written by hand as
        // "name=&", and other values go through MontaParametroURL.
        texto += valor.isEmpty() ? i.Nome + QStringLiteral("=&") : MontaParametroURL(i.Nome, valor);
    }
    // Drops the separator left after the last parameter; with no items the text is empty and stays
    // so.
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
    // Columns 3 and 7 hold the descriptions of the left and right filters, so they take the spare
    // width while codes and buttons keep theirs.
    grade_->setColumnStretch(3, 1);
    grade_->setColumnStretch(7, 1);
    layout->addWidget(GroupBoxFiltros);
    // Added before the footer, so options created later still appear between the filters and the
    // format choice.
    opcoes_ = new QGridLayout;
    layout->addLayout(opcoes_);

    rgFormato = new TRadioGroup(Cliente());
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    rgFormato->SetCaption(QStringLiteral("Formato"));
    rgFormato->SetColumns(3);
    // Formato() reads this choice by position, so the order here and the cases there must change
    // together.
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

// Fills what the builders registered, so filters must be created, and NaoPreenche called, before
// this runs. All pickers get the same day, read once from the server.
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
    // The group takes a whole row: label in column 0, everything else across columns 1 to 7.
    ProximaLinhaInteira();
    grade_->addWidget(Rotulo(p, QStringLiteral("LabelData") + k, rotulo), linha_, 0);
    auto *h = new QHBoxLayout;
    // Tipo and Qualquer are created only on request. TPedidoRelatorio tests both pointers before
    // using them.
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
        // A fixed starting value, replaced by today in FormCreate unless the group was passed to
        // NaoPreenche.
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
    // linha_ moves on at once, so the next filter starts on the left of a fresh row.
    grade_->addLayout(h, linha_++, 1, 1, 7);
    // Registers both pickers for FormCreate to fill.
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
    // If only the left side of the row is taken, its right side stays empty and the next row
    // begins. Without this a date group would overlap the filter already there.
    if (metade_) {
        ++linha_;
        metade_ = false;
    }
}

void TFormRelBase::NaoPreenche(const TGrupoDataRel &grupo)
{
    // Only takes the pickers off the list that FormCreate walks; the widgets and their current
    // dates stay as they are.
    datas_.removeAll(grupo.De);
    datas_.removeAll(grupo.Ate);
}

// Users allowed to see other sellers' sales keep a free filter. For the others the field is fixed
// to their own code.
void TFormRelBase::FixaVendedorSemDireito(TEdit *vendedor, const QString &nomeBotao)
{
    if (ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros())
        return;
    vendedor->SetText(QString::number(Sessao.CodigoUsuario));
    // Setting the text from code isn't leaving the field, so the exit handler, if there is one, is
    // called by hand to react to the new code.
    if (vendedor->OnExit)
        vendedor->OnExit(vendedor);
    vendedor->SetReadOnly(true);
    // The button is found by its object name, which Codigo builds from the field's name. If none
    // matches, just the field is locked.
    if (auto *bb = findChild<TSpeedButton *>(nomeBotao))
        bb->SetEnabled(false);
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
    // Drops the first four characters of the field's name, so "EditVendedor" gets the button
    // "bbVendedor". Names passed in need a four-letter prefix for this to read well.
    botao->setObjectName(QStringLiteral("bb") + nomeCodigo.mid(4));
    botao->SetCaption(QStringLiteral("..."));
    auto *des = new TEdit(p);
    des->setObjectName(nomeCodigo + QStringLiteral("Des"));
    des->SetReadOnly(true);
    grade_->addWidget(codigo, linha, coluna + 1);
    grade_->addWidget(botao, linha, coluna + 2);
    grade_->addWidget(des, linha, coluna + 3);
    // An empty event leaves the three widgets without a lookup, for a screen that wires them
    // itself.
    if (sql)
        TCriadorLookup::Create(codigo, {des}, botao, sql)->SetSelecaoMultipla(multi);
    // Callers that send several codes need this field, since Inteiro and Lista read it together
    // with the code.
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
    // Spans the three columns that a code filter uses for code, button and description, so both
    // kinds line up.
    grade_->addWidget(e, linha, coluna + 1, 1, 3, Qt::AlignLeft);
    return e;
}

TEdit *TFormRelBase::Valor(const QString &rotulo, const QString &nome)
{
    TEdit *e = Texto(rotulo, nome, 100);
    // The edit is passed as the handler's owner as well as captured. Leaving the field rewrites
    // the decimal comma, so "12,50" becomes "12.50".
    e->OnExit = {e, [e](QObject *) { EditValorExit(e); }};
    return e;
}

TSpinEdit *TFormRelBase::Numero(const QString &rotulo, const QString &nome)
{
    QWidget *p = GroupBoxFiltros;
    const auto [linha, coluna] = ProximaCasa();
    grade_->addWidget(Rotulo(p, QStringLiteral("Label") + nome, rotulo), linha, coluna);
    auto *e = new TSpinEdit(p);
    e->setObjectName(nome);
    e->setFixedWidth(80);
    grade_->addWidget(e, linha, coluna + 1, 1, 3, Qt::AlignLeft);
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
    // Starts on the first item, so the caller should put the default choice first.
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
    // Zero or a negative number of columns puts all the items on a single line.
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
    // The boxes are returned in the order of `marcas`, so a caller can match them by position. The
    // group owns them.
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
    // Only registers the combo; its items are loaded in FormCreate, so a call after that has no
    // effect on it.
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
    // Covers index 0 and also no selection, so the viewer is the fallback.
    default:
        return frVisualizar;
    }
}

TPedidoRelatorio TFormRelBase::Pedido() const
{
    // A new request on each call, so parameters from an earlier print don't pile up.
    TPedidoRelatorio pedido;
    Parametros(pedido);
    return pedido;
}

TComboBox *TFormRelBase::ComboTipoCobranca()
{
    return Combo(QStringLiteral("Tipo de Cobrança"), QStringLiteral("cbTipoCobranca"),
                 {QStringLiteral("Todos"), QStringLiteral("AC"), QStringLiteral("AF"),
                  QStringLiteral("AP"), QStringLiteral("AR"), QStringLiteral("BO"),
                  QStringLiteral("BON"), QStringLiteral("CART"), QStringLiteral("CH"),
                  QStringLiteral("CHPR"), QStringLiteral("CRED"), QStringLiteral("DC"),
                  QStringLiteral("DEB"), QStringLiteral("DF"), QStringLiteral("DH"),
                  QStringLiteral("DP"), QStringLiteral("VL")});
}

QList<TCheckBox *> TFormRelBase::MarcasOperacao(const QStringList &nomes)
{
    const QStringList titulos = {QStringLiteral("Venda"), QStringLiteral("Bonificação"),
                                 QStringLiteral("Troca"), QStringLiteral("Devolução")};
    QList<TMarcaRel> marcas;
    // The titles set the number of boxes: value(i) gives an empty name where `nomes` is shorter,
    // and extra names are ignored. All four start checked.
    for (int i = 0; i < titulos.size(); ++i)
        marcas << TMarcaRel{titulos.at(i), nomes.value(i), true};
    return Marcas(QStringLiteral("Operação"), QStringLiteral("GroupBoxOperacao"), marcas);
}

TBitBtn *TFormRelBase::Botao(const QString &nome, const QString &legenda)
{
    auto *b = new TBitBtn(bbImprimir->parentWidget());
    b->setObjectName(nome);
    b->SetCaption(legenda);
    // Beside "&Imprimir", in the footer that holds it.
    const QList<QBoxLayout *> caixas = bbImprimir->parentWidget()->findChildren<QBoxLayout *>();
    for (QBoxLayout *caixa : caixas) {
        const int i = caixa->indexOf(bbImprimir);
        if (i >= 0) {
            // Each button goes right after "&Imprimir", so with two calls the later one stands
            // nearer to it.
            caixa->insertWidget(i + 1, b, 0, Qt::AlignBottom);
            break;
        }
    }
    return b;
}

void TFormRelBase::bbImprimirClick(QObject *)
{
    if (!Verifica())
        return;
    // A non-empty operation sends the request to the print manager, where the format choice is not
    // passed on. An empty one leads to the viewer below.
    if (!OperacaoGerenciador().isEmpty()) {
        // The print-manager screens show what went wrong building or opening as a warning.
        try {
            AbreGerenciadorImpressao(OperacaoGerenciador(), TextoGerenciador());
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        }
        return;
    }
    // Errors raised here are not caught by this method, unlike those of the print-manager branch.
    Pedido().ParaVisualizador(NomeRelatorio()).Gerar(Formato());
}
