#include "shell/FormConf.h"

#include "core/Arquivos.h"
#include "core/CompCtrl.h"
#include "core/Conexao.h"
#include "core/ConsultaSQL.h"
#include "core/ControleCRUD.h"
#include "core/ControleTransacao.h"
#include "core/CriadorLookup.h"
#include "core/CriadorSQL.h"
#include "core/EstadoLookup.h"
#include "core/Excecoes.h"
#include "core/FiltrosTecla.h"
#include "core/FormMens.h"
#include "core/MemoCRUD.h"
#include "core/NavegacaoGrid.h"
#include "core/PainelGRID.h"
#include "core/RotinasCadastro.h"
#include "core/Sessao.h"
#include "core/Texto.h"
#include "core/UtilTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMConf.h"
#include "shell/RegistroTelas.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

QPointer<TFormConf> FormConf;

namespace {

const QString Titulo = QStringLiteral("CONFIGURAÇÕES[v23.12.01.01]");

// Opens the company's row instead of a row of key 0.
class TControleConf : public TControleCRUD
{
public:
    TControleConf(TDMConf *dm) : TControleCRUD(dm->DsConf), dm_(dm) {}
    void Reabrir() override { dm_->AbreConfiguracao(Sessao.CodigoEmpresa); }

private:
    TDMConf *dm_;
};

QStringList Numeros(int ultimo)
{
    QStringList lista;
    for (int i = 0; i <= ultimo; ++i)
        lista << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return lista;
}

// "HH:MM:SS" into the three lists; a text not in that form leaves them on 00.
void MostraHorario(const QString &texto, TComboBox *hora, TComboBox *minuto, TComboBox *segundo)
{
    auto parte = [&texto](int inicio, int maximo) {
        bool ok = false;
        const int valor = texto.mid(inicio, 2).toInt(&ok);
        return ok && valor >= 0 && valor <= maximo ? valor : 0;
    };
    hora->SetItemIndex(parte(0, 23));
    minuto->SetItemIndex(parte(3, 59));
    segundo->SetItemIndex(parte(6, 59));
}

QString TextoHorario(TComboBox *hora, TComboBox *minuto, TComboBox *segundo)
{
    return hora->Text() + QLatin1Char(':') + minuto->Text() + QLatin1Char(':') + segundo->Text();
}

TSQLLookupEvent Consultas(const QString &porCodigo, const QString &listagem)
{
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = listagem;
    };
}

// The description of a collection type usable in sales.
const QString SqlTipoCobranca =
    QStringLiteral("select tcdes from tc where tccod = :0 and tccom = 'S'");

const QString CondicaoOperacao =
    QStringLiteral("opnfnat = 'S' and opnftopnfcod in ('VE', 'VV') and "
                   "coalesce(opnfsta, '') <> 'C' and coalesce(opnfsit, '') <> 'I'");

TSQLLookupEvent LookupOperacao()
{
    return Consultas(
        QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf "
                       "where opnfcod = :0 and ") +
            CondicaoOperacao,
        QStringLiteral("select opnfcod as \"Código\", opnfdes || ' - ' || coalesce(opnfsta, '') "
                       "as \"Descrição\" from opnf where ") +
            CondicaoOperacao + QStringLiteral(" and opnfdes like :0 order by 2"));
}

TSQLLookupEvent LookupConta(const QString &tipo)
{
    const QString condicao = QStringLiteral("conta_tipo = '") + tipo +
                             QStringLiteral("' and coalesce(conta_status, '') <> 'I'");
    return Consultas(
        QStringLiteral("select conta_descricao from conta where conta_id = :0 and ") + condicao,
        QStringLiteral("select conta_id as \"ID\", conta_descricao as \"Descricao\", "
                       "conta_codigo as \"Codigo\", gc_descricao as \"Grupo\" from conta "
                       "left join grupo_conta on gc_id = conta_gc_id where ") +
            condicao + QStringLiteral(" and conta_descricao like :0 order by conta_descricao"));
}

} // namespace

struct TFormConf::TPagina
{
    TTabSheet *Folha = nullptr;
    int Indice = 0;
    QVBoxLayout *Colunas[2] = {nullptr, nullptr};
    int Linhas[2] = {0, 0};
};

TFormConf::TFormConf(QWidget *parent) : TFormCRUD(parent)
{
    setObjectName(QStringLiteral("FormConf"));
    SetCaption(QStringLiteral("Configurações do Sistema"));
    SetKeyPreview(true);
    resize(980, 680);

    dm_ = DMConf ? DMConf.data() : new TDMConf(&dbvux(), this);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(Titulo);
    PanelTitulo->setMinimumHeight(28);
    QFont fonteTitulo = PanelTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(12);
    PanelTitulo->setFont(fonteTitulo);
    AdicionaBarraTopo(PanelTitulo);

    // Only altering is possible here.
    for (TToolButton *b : {tbBuscar, tbImprimir, tbListagem, tbCopiar})
        b->SetVisible(false);
    tbNovo->SetEnabled(false);
    tbExcluir->SetEnabled(false);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    MontaPaginas();
    CriaLookups();
    CriaPaineis();
    LigaEventos();
}

TFormConf::~TFormConf()
{
    if (dm_ && dm_->parent() != this)
        dm_->AoAtualizarRegistro = nullptr;
    qDeleteAll(paginas_);
}

TDataSource *TFormConf::ObtemDataSource()
{
    return dm_->DsConf;
}

std::unique_ptr<TControleCRUD> TFormConf::CriaControle()
{
    ObtemDataSource();
    std::unique_ptr<TControleCRUD> controle = std::make_unique<TControleConf>(dm_);
    // The base keeps the data source through its own controller; this one opens the company.
    TFormCRUDDataSet::CriaControle();
    return controle;
}

// --- layout -------------------------------------------------------------------------------

TFormConf::TPagina *TFormConf::NovaPagina(const QString &caption)
{
    auto *pagina = new TPagina;
    pagina->Indice = PageControl1->PageCount();
    pagina->Folha = PageControl1->AddPage(caption);
    pagina->Folha->setObjectName(QStringLiteral("TabSheet%1").arg(pagina->Indice + 1));
    auto *rolagem = new QScrollArea(pagina->Folha);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *conteudo = new QWidget;
    auto *colunas = new QHBoxLayout(conteudo);
    for (int i = 0; i < 2; ++i) {
        pagina->Colunas[i] = new QVBoxLayout;
        colunas->addLayout(pagina->Colunas[i], 1);
    }
    rolagem->setWidget(conteudo);
    auto *layout = new QVBoxLayout(pagina->Folha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rolagem);
    paginas_ << pagina;
    return pagina;
}

QWidget *TFormConf::Secao(TPagina *pagina, const QString &grupo)
{
    const int coluna = pagina->Linhas[1] < pagina->Linhas[0] ? 1 : 0;
    QWidget *secao;
    if (grupo.isEmpty()) {
        secao = new QWidget;
    } else {
        auto *caixa = new TGroupBox(grupo, nullptr);
        secao = caixa;
    }
    secao->setProperty("paginaConf", pagina->Indice);
    secao->setProperty("colunaConf", coluna);
    auto *layout = new QVBoxLayout(secao);
    layout->setSpacing(3);
    QVBoxLayout *destino = pagina->Colunas[coluna];
    // Keep a stretch at the end of each column.
    if (destino->count() > 0 && destino->itemAt(destino->count() - 1)->spacerItem())
        delete destino->takeAt(destino->count() - 1);
    destino->addWidget(secao);
    destino->addStretch(1);
    pagina->Linhas[coluna] += 1;
    return secao;
}

void TFormConf::Linha(QWidget *secao, QWidget *a, QWidget *b, QWidget *c, QWidget *d, QWidget *e)
{
    auto *linha = new QHBoxLayout;
    for (QWidget *w : {a, b, c, d, e})
        if (w)
            linha->addWidget(w);
    // Grids and memos take the section's width.
    if (!dynamic_cast<TDBGrid *>(a) && !dynamic_cast<TCustomMemo *>(a))
        linha->addStretch(1);
    static_cast<QVBoxLayout *>(secao->layout())->addLayout(linha);
    const int pagina = secao->property("paginaConf").toInt();
    const int coluna = secao->property("colunaConf").toInt();
    paginas_[pagina]->Linhas[coluna] += 1;
}

void TFormConf::MarcaPagina(TDataSource *fonte, const QString &coluna)
{
    if (fonte && fonte->DataSet())
        if (TField *campo = fonte->DataSet()->FindField(coluna))
            campo->SetTag(paginas_.size() - 1);
}

QWidget *TFormConf::Check(QWidget *secao, const QString &caption, const QString &coluna,
                          TDataSource *fonte, const QString &sufixo)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *ck = new TDBCheckBox(secao);
    ck->SetName(QStringLiteral("DBCheckBox_") + coluna + sufixo);
    ck->setText(caption);
    ck->SetValueChecked(QStringLiteral("S"));
    ck->SetValueUnchecked(QStringLiteral("N"));
    ck->SetDataSource(fonte);
    ck->SetDataField(coluna);
    Linha(secao, ck);
    MarcaPagina(fonte, coluna);
    return ck;
}

TDBEdit *TFormConf::Caixa(QWidget *secao, const QString &caption, const QString &coluna,
                          TDataSource *fonte, int largura, QWidget *depois)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rotulo = new TLabel(caption, secao);
    rotulo->SetName(QStringLiteral("Label_") + coluna);
    auto *ed = new TDBEdit(secao);
    ed->SetName(QStringLiteral("DBEdit_") + coluna);
    ed->SetDataSource(fonte);
    ed->SetDataField(coluna);
    ed->setMinimumWidth(largura > 0 ? largura : 90);
    if (largura > 0)
        ed->setMaximumWidth(largura);
    // Whole-number settings (and the network ports, kept as text) take digits only.
    const TField *campo = fonte->DataSet() ? fonte->DataSet()->FindField(coluna) : nullptr;
    if ((campo && IsIntegerFieldType(campo->DataType())) ||
        QStringList{QStringLiteral("confwebporta"), QStringLiteral("conf_jasper_porta"),
                    QStringLiteral("conf_regua_porta")}
            .contains(coluna))
        ed->OnKeyPress = [](QObject *, QChar &key) {
            if (!key.isDigit() && key.unicode() >= 32)
                key = QChar();
        };
    rotulo->SetFocusControl(ed);
    Linha(secao, rotulo, ed, depois);
    MarcaPagina(fonte, coluna);
    return ed;
}

QWidget *TFormConf::Radio(QWidget *secao, const QString &caption, const QString &coluna,
                          const QStringList &valores, const QStringList &itens, int colunas,
                          TDataSource *fonte)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rg = new TDBRadioGroup(secao);
    rg->SetName(QStringLiteral("DBRadioGroup_") + coluna);
    rg->SetCaption(caption);
    rg->Items().Assign(itens);
    rg->Values().Assign(valores);
    rg->SetColumns(colunas);
    rg->SetDataSource(fonte);
    rg->SetDataField(coluna);
    Linha(secao, rg);
    MarcaPagina(fonte, coluna);
    return rg;
}

QWidget *TFormConf::Lista(QWidget *secao, const QString &caption, const QString &coluna,
                          const QStringList &itens, TDataSource *fonte)
{
    fonte = fonte ? fonte : dm_->DsConf;
    auto *rotulo = new TLabel(caption, secao);
    auto *cb = new TDBComboBox(secao);
    cb->SetName(QStringLiteral("DBComboBox_") + coluna);
    cb->SetStyle(csDropDownList);
    cb->Items().Assign(itens);
    cb->SetDataSource(fonte);
    cb->SetDataField(coluna);
    cb->setMinimumWidth(120);
    rotulo->SetFocusControl(cb);
    Linha(secao, rotulo, cb);
    MarcaPagina(fonte, coluna);
    return cb;
}

TDBEdit *TFormConf::CaixaCodigo(QWidget *secao, const QString &caption, const QString &coluna,
                                TDataSource *fonte)
{
    auto *botao = new TSpeedButton(secao);
    botao->SetName(QStringLiteral("bb_") + coluna);
    botao->SetCaption(QStringLiteral("..."));
    auto *descricao = new TEdit(secao);
    descricao->SetName(QStringLiteral("EditDes_") + coluna);
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    descricao->SetColor(clInfoBk);
    descricao->setMinimumWidth(220);
    TDBEdit *ed = Caixa(secao, caption, coluna, fonte, 70, botao);
    // The description after the button, on the same line.
    auto *linha = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(secao->layout())
                                                 ->itemAt(secao->layout()->count() - 1)
                                                 ->layout());
    linha->insertWidget(3, descricao, 1);
    botoesLista_ << botao;
    return ed;
}

void TFormConf::MontaPaginas()
{
    TDataSource *ccp = dm_->DsConfCliPadrao;
    TDataSource *pdv = dm_->DsPDV;
    const QStringList sn = {QStringLiteral("S"), QStringLiteral("N")};
    const QStringList simNao = {QStringLiteral("Sim"), QStringLiteral("Não")};

    // Configurações
    TPagina *p = NovaPagina(QStringLiteral("Configurações"));
    QWidget *s = Secao(p, QStringLiteral("Instalação"));
    bbDirInst = new TSpeedButton(s);
    bbDirInst->SetName(QStringLiteral("bbDirInst"));
    bbDirInst->SetCaption(QStringLiteral("..."));
    Caixa(s, QStringLiteral("Diretório de Instalação :"), QStringLiteral("confdirinst"), nullptr,
          320, bbDirInst);
    Check(s, QStringLiteral("Utilizar Portaria"), QStringLiteral("confportaria"));
    Caixa(s, QStringLiteral("Porta de Acesso (web):"), QStringLiteral("confwebporta"), nullptr,
          120);
    bbLogo = new TSpeedButton(s);
    bbLogo->SetName(QStringLiteral("bbLogo"));
    bbLogo->SetCaption(QStringLiteral("..."));
    Caixa(s, QStringLiteral("Diretório Logo Tela Inicial: "), QStringLiteral("confdirlogoinicial"),
          nullptr, 320, bbLogo);
    s = Secao(p, QStringLiteral("Faturamento"));
    Check(s, QStringLiteral("Faturar Vencimento a partir da Data de Saída"),
          QStringLiteral("conffatdsaid"));
    Check(s, QStringLiteral("Efetivar Automaticamente"), QStringLiteral("confefetivarauto"));
    Check(s, QStringLiteral("Excluir Carregamento Mapeado"), QStringLiteral("confexccarmap"));
    Check(s, QStringLiteral("Faturar por endereço de cadastro"),
          QStringLiteral("conf_faturar_end_cad"));
    Check(s, QStringLiteral("Parcelar apenas em dias de Semana"),
          QStringLiteral("conf_parcdiasemana"));
    Check(s, QStringLiteral("Não parcelar em Feriado"), QStringLiteral("conf_parcferiado"));
    Check(s, QStringLiteral("Imprimir Romaneio com informações dos Contatos"),
          QStringLiteral("conf_imprromcontato"));
    Caixa(s, QStringLiteral("Limite de Faturamento mensal para CPF (%)"),
          QStringLiteral("conf_perc_fat_cpf"), nullptr, 80);
    Radio(s, QStringLiteral("Tipo de Frete Padrão - Pedido Varejo"),
          QStringLiteral("conf_tipo_frete_padrao"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("CIF"), QStringLiteral("FOB")}, 2);
    Check(s, QStringLiteral("Permite alterar tipo de frete"),
          QStringLiteral("conf_perm_alt_tipo_frete"));
    Check(s, QStringLiteral("Validar Pedidos NFE"), QStringLiteral("conf_valida_pv_nfe"));
    Check(s, QStringLiteral("Divide ST igualmente entre as parcelas"),
          QStringLiteral("conf_div_st_parcelas"));

    // Configurações 2
    p = NovaPagina(QStringLiteral("Configurações 2"));
    s = Secao(p, QStringLiteral("Calculo de Custo"));
    Caixa(s, QStringLiteral("Data da Próxima Correção Monetária"), QStringLiteral("confdpc"),
          nullptr, 100);
    Caixa(s, QStringLiteral("Taxa Mensal para Correção Monetária"), QStringLiteral("conftm"),
          nullptr, 80);
    s = Secao(p, QStringLiteral("Entrada de Nota Fiscal"));
    Check(s, QStringLiteral("Prorrogar automaticamente os vencimentos de NF em atraso"),
          QStringLiteral("confprorrogauto"));
    Caixa(s, QStringLiteral("Máxima de Fechamento da NF Item a Item"),
          QStringLiteral("confmfitemaitemmax"), nullptr, 80);
    Caixa(s, QStringLiteral("Mínima de Fechamento da NF Item a Item "),
          QStringLiteral("confmfitemaitemmin"), nullptr, 80);
    Caixa(s, QStringLiteral("Fechamento Total da NF "), QStringLiteral("confmfnfanf"), nullptr, 80);
    Caixa(s, QStringLiteral("Fechamento das Parcelas da NF"), QStringLiteral("confmfparcnf"),
          nullptr, 80);
    Check(s, QStringLiteral("Critica Tipo de Frete"), QStringLiteral("conf_critica_tfrete"));
    Check(s, QStringLiteral("Controlar Tributação de Ítens"), QStringLiteral("conf_nf_trib"));
    Check(s, QStringLiteral("Permite lançar valor incorreto no quadro"),
          QStringLiteral("conf_nf_permite_lancar_valor_in"));
    s = Secao(p, QStringLiteral("Livro de Preço"));
    Check(s, QStringLiteral("Imprimir Linha de Unidade"), QStringLiteral("confimprunidlp"));
    Check(s, QStringLiteral("Imprimi Coluna Não Contribuinte"), QStringLiteral("conf_lp_n_contr"));
    Check(s, QStringLiteral("Imprimi Coluna Codigo de Barras"),
          QStringLiteral("conf_lp_impr_codigo_barras"));
    s = Secao(p, QStringLiteral("LayOut's de Etiquetas"));
    Caixa(s, QStringLiteral("Cod.Barras:"), QStringLiteral("conflay_etiq_codbarras"), nullptr, 60);
    Caixa(s, QStringLiteral("Volumes:"), QStringLiteral("conflay_etiq_volumes"), nullptr, 60);
    Caixa(s, QStringLiteral("Maladireta:"), QStringLiteral("conflay_etiq_maladireta"), nullptr, 60);
    s = Secao(p, QStringLiteral("Monetário"));
    Caixa(s, QStringLiteral("Taxa de Juros:"), QStringLiteral("conf_tx_juros"), nullptr, 80);
    Caixa(s, QStringLiteral("Mora:"), QStringLiteral("conf_mora"), nullptr, 80);
    Radio(s, QStringLiteral("LayOut de Impressão de Duplicatas"),
          QStringLiteral("conflayduplicata"),
          {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
           QStringLiteral("4")},
          {QStringLiteral("Layout Formulario Contínuo"), QStringLiteral("Layout Pré-Impresso 1"),
           QStringLiteral("Layout Pré-Impresso 2"), QStringLiteral("Layout Pré-Impresso 3"),
           QStringLiteral("Layout Jato de Tinta")});
    s = Secao(p, QStringLiteral("Precificação"));
    Check(s, QStringLiteral("Permite alterar Preço (Tmk, Bl, Fv)"),
          QStringLiteral("confaltprectbf"));
    s = Secao(p, QStringLiteral("Mapa de Separação"));
    Check(s, QStringLiteral("Imprimir sumário"), QStringLiteral("confimpsummapsep"));
    Check(s, QStringLiteral("Mapear Por Pedido"), QStringLiteral("confmappv"));
    DBEditMapPVLay = Caixa(s, QStringLiteral("Layout do Mapa por Pedido:"),
                           QStringLiteral("confmappvlay"), nullptr, 60);
    LabelMapPVLay = findChild<TLabel *>(QStringLiteral("Label_confmappvlay"));
    Check(s, QStringLiteral("Quebrar página por endereçamento"), QStringLiteral("confquebraend"));
    Check(s, QStringLiteral("Imprimir Observação"), QStringLiteral("confimpobsmapsep"));
    Check(s, QStringLiteral("Imprimir Mapa Automaticamente"), QStringLiteral("confimpmapauto"));
    {
        auto *rotulo = new TLabel(QStringLiteral("Ordem do Mapeamento:"), s);
        ComboOrdemMap = new TComboBox(s);
        ComboOrdemMap->SetName(QStringLiteral("ComboOrdemMap"));
        ComboOrdemMap->SetStyle(csDropDownList);
        ComboOrdemMap->Items().Assign({QStringLiteral("Endereço - Descrição"),
                                       QStringLiteral("Endereço - Referência - Descrição")});
        rotulo->SetFocusControl(ComboOrdemMap);
        Linha(s, rotulo, ComboOrdemMap);
    }
    Caixa(s, QStringLiteral("Layout do Mapa por Carregamento:"), QStringLiteral("confmapcarlay"),
          nullptr, 60);
    Radio(s, QStringLiteral("Método de Carregamento"), QStringLiteral("confcarregpvsta"),
          {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("F")},
          {QStringLiteral("1-Pedido \"AA\", sem Mapa e sem Carregamento"),
           QStringLiteral("2-Pedido \"AA\", com Mapa e sem Carregamento"),
           QStringLiteral("3-Pedido \"FT\", sem Carregamento")});
    Radio(s, QStringLiteral("Composição de Preço de Venda"),
          QStringLiteral("confspedformulaprecocompra"), {QStringLiteral("1"), QStringLiteral("2")},
          {QStringLiteral("Valor total do item = (VLNF - DESC + VLIPI + VLST + DESP_ACESSORIAS + "
                          "SEGURO + FRETE)"),
           QStringLiteral("Valor total do item = (VLNF - DESC)")});

    // Configurações 3
    p = NovaPagina(QStringLiteral("Configurações 3"));
    s = Secao(p, QStringLiteral("Apoio"));
    Caixa(s, QStringLiteral("Início do expediente"), QStringLiteral("conf_ini_expediente"), nullptr,
          80);
    Caixa(s, QStringLiteral("Fim do expediente"), QStringLiteral("conf_fim_expediente"), nullptr,
          80);
    Check(s, QStringLiteral("Usa Apoio"), QStringLiteral("conf_usa_apoio"));
    s = Secao(p, QStringLiteral("Renegociação"));
    Check(s, QStringLiteral("Esvazia 'Nosso Número' na renegociação"),
          QStringLiteral("conf_esv_docnn"));
    s = Secao(p, QStringLiteral("Pedido de Compra"));
    Check(s, QStringLiteral("Usa Gerente de Compra e Representante"),
          QStringLiteral("conf_pc_usa_gc_rep"));
    s = Secao(p, QStringLiteral("Produto"));
    Check(s, QStringLiteral("Usa Agrupamento"), QStringLiteral("conf_usa_agrupamento"));
    Check(s, QStringLiteral("Usa conversão de embalagens"),
          QStringLiteral("conf_usa_conversao_de_emb"));
    Check(s, QStringLiteral("Permite o mesmo código de barras para mais de um produto"),
          QStringLiteral("conf_permite_dupli_codbarras"));
    Check(s, QStringLiteral("Converte embalagens automaticamente"),
          QStringLiteral("conf_conversao_de_emb_auto"));
    Check(s, QStringLiteral("Gerar Código de Barras Automático"),
          QStringLiteral("confgerarcodbarauto"));
    s = Secao(p, QStringLiteral("Caixa"));
    Check(s, QStringLiteral("Agrupa Lançamento na Baixa de Doc."),
          QStringLiteral("conf_agrup_doc_baixa"));
    Check(s, QStringLiteral("Permite Agrupar com Cobranças Distintas"),
          QStringLiteral("conf_permite_agrup_cob_dist"));
    Check(s, QStringLiteral("Discrimina Mov. Caixa"), QStringLiteral("confdiscrlancxmv"));
    Check(s, QStringLiteral("Permite Alterar Caixa do Funcionário"),
          QStringLiteral("conf_alt_cx_func"));
    s = Secao(p, QStringLiteral("Boletos"));
    Check(s, QStringLiteral("Agrupa Retorno para o Banco"),
          QStringLiteral("conf_agrupa_retorno_banco"));
    s = Secao(p, QStringLiteral("Tabela de Preço"));
    Check(s, QStringLiteral("Exibe IPI"), QStringLiteral("conf_exibe_ipi_tabela_preco"));
    Check(s, QStringLiteral("Exibe EAN"), QStringLiteral("conf_exibe_ean_tabela_preco"));
    s = Secao(p, QStringLiteral("Baixa de Contas a Pagar"));
    Check(s, QStringLiteral("Sugere o Vencimento como Data de Pagamento"),
          QStringLiteral("conf_sug_dtpag_venc"));
    Check(s, QStringLiteral("Sugere valor com juros aplicados"),
          QStringLiteral("conf_sug_valor_juros"));
    s = Secao(p, QStringLiteral("Baixa de Contas a Receber"));
    Check(s, QStringLiteral("Sugere o Vencimento como Data de Pagamento"),
          QStringLiteral("conf_sug_dtpag_venc_receber"));
    Check(s, QStringLiteral("Sugere valor com juros aplicados"),
          QStringLiteral("conf_sug_valor_juros"), nullptr, QStringLiteral("_2"));
    s = Secao(p, QStringLiteral("Estorno de Antecipação"));
    Check(s, QStringLiteral("Permite Alterar a data de competência do estorno"),
          QStringLiteral("conf_alt_comp_est_ant"));
    s = Secao(p, QStringLiteral("Parceiro"));
    Check(s, QStringLiteral("Torna Data de Nasc. Campo Obrigatório"),
          QStringLiteral("conf_clidtnasc_required"));

    // Configurações 4
    p = NovaPagina(QStringLiteral("Configurações 4"));
    s = Secao(p, QStringLiteral("Contabilidade"));
    Caixa(s, QStringLiteral("Executável Exportação:"), QStringLiteral("confexeexport"), nullptr,
          240);
    s = Secao(p, QStringLiteral("Romaneio"));
    {
        QStringList valores, itens;
        for (int i = 1; i <= 12; ++i) {
            valores << QString::number(i);
            itens << QStringLiteral("LayOut %1").arg(i);
        }
        Radio(s, QStringLiteral("LayOut do Romaneio"), QStringLiteral("conflayoutrom"), valores,
              itens, 4);
    }
    {
        auto *rotulo = new TLabel(QStringLiteral("Obs. do Romaneio"), s);
        MemoObsRomaneio = new TMemo(s);
        MemoObsRomaneio->SetName(QStringLiteral("MemoObsRomaneio"));
        MemoObsRomaneio->setMaximumHeight(70);
        Linha(s, rotulo);
        Linha(s, MemoObsRomaneio);
        MemoObsRomaneio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    Radio(s, QStringLiteral("LayOut do Menu Principal"), QStringLiteral("confmenu"),
          {QStringLiteral("1"), QStringLiteral("2")},
          {QStringLiteral("LayOut 1"), QStringLiteral("LayOut 2")}, 2);
    s = Secao(p, QStringLiteral("Efetivação"));
    Check(s, QStringLiteral("Usa cobrança em carteira"),
          QStringLiteral("conf_usa_cobranca_em_carteira"));
    s = Secao(p, QStringLiteral("Importação"));
    Check(s, QStringLiteral("Usa Código do cliente antigo - para importação"),
          QStringLiteral("conf_usa_clicodcliimpor"));
    Check(s, QStringLiteral("Usa Código do forncedor antigo - para importação"),
          QStringLiteral("conf_usa_forncodfornimpor"));
    s = Secao(p, QStringLiteral("Estoque e armazenamento"));
    Check(s, QStringLiteral("Trava venda para produto sem estoque (Gerencial)"),
          QStringLiteral("conftravaprodutosemestoque"));
    Check(s, QStringLiteral("Usa Controle de Lote"), QStringLiteral("conf_usa_controledelote"));
    Check(s, QStringLiteral("Trava venda para produto sem estoque (Contábil)"),
          QStringLiteral("conftravaprodutosemestoquecont"));
    s = Secao(p, QStringLiteral("Devolução para Fornecedor"));
    Check(s, QStringLiteral("Permite Lançar Contas a Receber"),
          QStringLiteral("conf_perm_cpr_nfdev"));
    s = Secao(p, QStringLiteral("Cliente"));
    Check(s, QStringLiteral("Abater Trocas do Crédito do RCA"),
          QStringLiteral("conf_ab_tr_debito_extra"));
    Check(s, QStringLiteral("Abater Bonificações do Crédito do RCA"),
          QStringLiteral("conf_ab_bo_debito_extra"));
    s = Secao(p, QStringLiteral("Comercial"));
    Radio(
        s, QStringLiteral("Tipo de Meta por Negócio"), QStringLiteral("conf_tipo_meta"),
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("Empresa"), QStringLiteral("Departamento"), QStringLiteral("Distribuição")},
        3);
    Radio(s, QStringLiteral("Pagamento da META"), QStringLiteral("conf_total_parcial"),
          {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Total"), QStringLiteral("Parcial")}, 2);
    Check(s, QStringLiteral("Trabalha aos Sábados"), QStringLiteral("conf_trab_sabado"));
    s = Secao(p, QStringLiteral("Conferência Cega"));
    Radio(s, QStringLiteral("Tipos"), QStringLiteral("conf_tipo_conf_cega"),
          {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Por Pedido"), QStringLiteral("Por Carregamento")}, 2);
    Radio(s, QStringLiteral("Modo Inserção dos Itens"), QStringLiteral("conf_modo_produto"),
          {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Informa a quantidade"), QStringLiteral("Acumula a quantidade")}, 2);
    Check(s, QStringLiteral("Utiliza conferência cega"), QStringLiteral("conf_usa_conf_cega"));

    // Pedido de Venda
    p = NovaPagina(QStringLiteral("Pedido de Venda"));
    s = Secao(p, QStringLiteral("Balcão"));
    CaixaCodigo(s, QStringLiteral("Cliente Padrão"), QStringLiteral("conf_cli_pvvarejo"));
    CaixaCodigo(s, QStringLiteral("R.C.A. Padrão"), QStringLiteral("conf_rca_pvvarejo"));
    CaixaCodigo(s, QStringLiteral("Operação de Venda Padrão"),
                QStringLiteral("conf_opnf_pvvarejo"));
    CaixaCodigo(s, QStringLiteral("Cob Padrão"), QStringLiteral("conf_tc_pvvarejo"));
    Check(s, QStringLiteral("Sugere Desconto no preço do Produto"),
          QStringLiteral("conf_sug_desc_pvi"));
    Check(s, QStringLiteral("Permite alterar RCA"), QStringLiteral("conf_pv_altera_rca"));
    Radio(s, QStringLiteral("Tipo de Conbrança Disponível"),
          QStringLiteral("conf_pvvarejo_tc_disp"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Todos"), QStringLiteral("Apenas do Cliente em questão")}, 2);
    Check(s, QStringLiteral("Permite alterar o caixa"),
          QStringLiteral("conf_pv_permite_alterar_caixa"));
    CaixaCodigo(s, QStringLiteral("Caixa Padrão"), QStringLiteral("conf_cx_pvvarejo"));
    CaixaCodigo(s, QStringLiteral("Plano Padrão"), QStringLiteral("conf_pp_pvvarejo"));
    Check(s, QStringLiteral("Apelido Obrigatório"), QStringLiteral("conf_apel_obrig_pvvarejo"));
    Check(s, QStringLiteral("Efetiva na Tela Balcão"), QStringLiteral("conf_efetiva_pvvarejo"));
    Check(s, QStringLiteral("Usa FV no Caixa Balcão"), QStringLiteral("confusafvnocaixabalcao"));
    Check(s, QStringLiteral("Força efetivação no caixa balcão"),
          QStringLiteral("confusadesdobramentocxbalcao"));
    s = Secao(p, QStringLiteral("PDV"));
    CaixaCodigo(s, QStringLiteral("Livro de Preços"), QStringLiteral("conflpecf"));
    CaixaCodigo(s, QStringLiteral("Coluna"), QStringLiteral("conflpclpecf"));
    s = Secao(p, QStringLiteral("TeleMarkting"));
    Radio(s, QStringLiteral("LayOut de Busca de Produtos (Colunas exibidas)"),
          QStringLiteral("conf_lay_col_disp_pvi"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("LayOut 1 - Código, Embalagem, Descrição, Referência, qtde, qtde. "
                          "reservada , qtde. bloqueada, qtde. Divergente, Estoque Disp."),
           QStringLiteral("LayOut 2 - Código, Embalagem, Descrição, Referência, Estoque Disp, "
                          "Cod. barras, Preço.")});
    s = Secao(p, QString());
    Radio(s, QStringLiteral("Prazo de Venda do Cliente"), QStringLiteral("confclipz"),
          {QStringLiteral("X"), QStringLiteral("M")},
          {QStringLiteral("Prazo Máximo"), QStringLiteral("Prazo Médio")}, 2);
    Check(s, QStringLiteral("Submete Pedido de Venda a Aprovação"), QStringLiteral("confsubpvap"));
    Caixa(s, QStringLiteral("Qtde. Dias Atraso para Bloquear pedido"),
          QStringLiteral("confdiasatraso"), nullptr, 60);
    Caixa(s, QStringLiteral("Prazo Max. P/Credito"), QStringLiteral("confchlimcredpzmaior"),
          nullptr, 60);
    Check(s, QStringLiteral("Imprimir Rascunho Automaticamente"),
          QStringLiteral("confimprascauto"));
    Check(s, QStringLiteral("Imprimir Boleto Automaticamente"), QStringLiteral("confimpbolauto"));
    Check(s, QStringLiteral("Critica Débito/Crédito"), QStringLiteral("conf_critica_deb_cred"));
    Check(s, QStringLiteral("Usa Bonificação"), QStringLiteral("conf_usa_bonificacao"));
    Check(s, QStringLiteral("Usa Cesta Básica"), QStringLiteral("conf_cestabasica"));
    Check(s, QStringLiteral("Usa Cabeças de gado"), QStringLiteral("conf_usa_clicabecas_gado"));
    Check(s, QStringLiteral("Usa Bloqueio em Venda pra CPF"),
          QStringLiteral("conf_usa_vende_pra_cpf"));
    Check(s, QStringLiteral("Vendedor vizualiza os pedidos de outro vendedor"),
          QStringLiteral("confvenvispedoutven"));
    Check(s, QStringLiteral("Usa Controle de Cortes"), QStringLiteral("conf_usa_cortes"));
    Check(s, QStringLiteral("Altera Plano de Pagamento"), QStringLiteral("conf_altera_pp"));
    Check(s, QStringLiteral("Emite mensagem p/ plano de pagamento diferente do máximo"),
          QStringLiteral("conf_emi_msg_pp_dife"));
    Caixa(s, QStringLiteral("Perc Máx de desconto no valor total do pedido"),
          QStringLiteral("confpercdescpv"), nullptr, 80);
    Caixa(s, QStringLiteral("Status dos Pedidos disponíveis"), QStringLiteral("confpvstadisp"),
          nullptr, 200);
    Check(s, QStringLiteral("Usa quantidade fracionada"), QStringLiteral("conf_usa_qtde_frac"));
    Check(s, QStringLiteral("Permite alterar pedido Mapeado"),
          QStringLiteral("conf_per_alt_pv_map"));
    CaixaCodigo(s, QStringLiteral("Usuário Gerente"), QStringLiteral("conf_pv_usu_gerente"));
    Check(s, QStringLiteral("Utiliza validação do Gerente"),
          QStringLiteral("conf_usa_pv_usu_gerente"));
    Check(s, QStringLiteral("Usa Gaveta (ECF)"), QStringLiteral("conf_ecf_usa_gaveta"));
    Check(s, QStringLiteral("Usa Bloqueio de Grupo de Cliente"),
          QStringLiteral("confbloqgrupocliente"));
    Radio(s, QStringLiteral("Usa Solicitação de Autorização de Desconto"),
          QStringLiteral("confusasolicitautorizdesc"), sn, simNao, 2);
    Check(s, QStringLiteral("Usa Embalagem Repetida"), QStringLiteral("confpvpermiteuverepetida"));
    Check(s, QStringLiteral("Usa Bloqueio de pedido"), QStringLiteral("conf_usa_bloq_pv"));
    Check(s, QStringLiteral("Inicia o pedido em ORÇAMENTO"), QStringLiteral("conf_usa_pv_orc"));

    // Notas Fiscais - Saída
    p = NovaPagina(QStringLiteral("Notas Fiscais - Saída"));
    s = Secao(p, QString());
    {
        auto *rotulo = new TLabel(QStringLiteral("Obs. da Nota Fiscal"), s);
        MemoObsNF = new TMemo(s);
        MemoObsNF->SetName(QStringLiteral("MemoObsNF"));
        MemoObsNF->setMinimumHeight(90);
        Linha(s, rotulo);
        Linha(s, MemoObsNF);
        MemoObsNF->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    Check(s, QStringLiteral("Usa Nota Fiscal Rave"), QStringLiteral("confnfrave"));
    Caixa(s, QStringLiteral("Observação S.I.F. :"), QStringLiteral("confsif"), nullptr, 300);
    Check(s, QStringLiteral("Usa Nota Fiscal Eletrônica"), QStringLiteral("conf_usa_nfe"));
    Check(s, QStringLiteral("Imprimir desconto aplicado na venda no DANFE"),
          QStringLiteral("confimprdescnf"));
    Check(s, QStringLiteral("Imprimir Cod.Bar da Embalagem Principal no DANFE"),
          QStringLiteral("confnfenviaeanprincipal"));
    Check(s, QStringLiteral("Envia Cod.Bar. para SEFAZ"), QStringLiteral("confenviarcodbarsefaz"));
    s = Secao(p, QString());
    {
        QStringList valores, itens;
        for (int i = 1; i <= 8; ++i) {
            valores << QString::number(i);
            itens << QStringLiteral("LayOut %1").arg(i);
        }
        Radio(s, QStringLiteral("LayOut da Impressão do Rascunho"),
              QStringLiteral("conflayrascunho"), valores, itens, 2);
    }

    // Notas Fiscais - Entrada
    p = NovaPagina(QStringLiteral("Notas Fiscais - Entrada"));
    s = Secao(p, QStringLiteral("Custos"));
    Caixa(s, QStringLiteral("Perc. de diferença no custo aceito:"),
          QStringLiteral("confdifcustoentrada"), nullptr, 80);
    Check(s, QStringLiteral("Usa Frete"), QStringLiteral("confusafretecustoentr"));
    Check(s, QStringLiteral("Usa IPI"), QStringLiteral("confusaipicustoentr"));
    Check(s, QStringLiteral("Usa Subst. Tributária"), QStringLiteral("confusastcustoentr"));
    Check(s, QStringLiteral("Usa Outras Despesas"), QStringLiteral("confusaoutrasdespcustoentr"));
    Check(s, QStringLiteral("Usa Outras Despesas Fornecedor"),
          QStringLiteral("confusaoutrasdespforncustoentr"));
    Check(s, QStringLiteral("Alimenta custo em todas as empresas"),
          QStringLiteral("conf_atualiza_custo_empresas"));
    s = Secao(p, QStringLiteral("Entrada Cega"));
    Check(s, QStringLiteral("Usa Entrada Cega"), QStringLiteral("confusaentradacega"));
    Check(s, QStringLiteral("Cadastra Produto na entrada"),
          QStringLiteral("conf_cadastra_pro_nf_entr"));

    // Produção
    p = NovaPagina(QStringLiteral("Produção"));
    s = Secao(p, QStringLiteral("Ordem de Produção"));
    Radio(s, QStringLiteral("LayOut da Impressão da Ordem de Produção"),
          QStringLiteral("conf_lay_impr_op"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("LayOut 1 - Impressão Matricial"),
           QStringLiteral("LayOut 2 - Impressão Jato de Tinta")});

    // Impressoras
    p = NovaPagina(QStringLiteral("Impressoras"));
    s = Secao(p, QStringLiteral("Impressoras disponíveis no sistema"));
    GridImpressora = new TDBGrid(s);
    GridImpressora->SetName(QStringLiteral("GridImpressora"));
    GridImpressora->SetDataSource(dm_->DsImpressora);
    for (const char *c : {"impr_nome", "impr_porta"})
        GridImpressora->Columns().Add()->SetFieldName(QLatin1String(c));
    GridImpressora->setMinimumHeight(220);
    Linha(s, GridImpressora);
    GridImpressora->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    s = Secao(p, QStringLiteral("Impressões automáticas"));
    GridEsi = new TDBGrid(s);
    GridEsi->SetName(QStringLiteral("GridEsi"));
    GridEsi->SetDataSource(dm_->DsEsi);
    for (const char *c : {"esiempparcod", "esiserv", "esilay", "esiimp"})
        GridEsi->Columns().Add()->SetFieldName(QLatin1String(c));
    GridEsi->setMinimumHeight(220);
    Linha(s, GridEsi);
    GridEsi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // Relatórios Jasper
    p = NovaPagina(QStringLiteral("Relatórios Jasper"));
    s = Secao(p, QString());
    semEnter_ << Caixa(s, QStringLiteral("Banco de Dados"), QStringLiteral("conf_jasper_banco"),
                       nullptr, 200);
    Caixa(s, QStringLiteral("Porta"), QStringLiteral("conf_jasper_porta"), nullptr, 80);
    Caixa(s, QStringLiteral("Endereço IP"), QStringLiteral("conf_jasper_ip"), nullptr, 160);
    semEnter_ << Caixa(s, QStringLiteral("Caminho"), QStringLiteral("conf_jasper_caminho"), nullptr,
                       300);
    Radio(s, QStringLiteral("Representação Cliente"), QStringLiteral("conffantasiarazao"),
          {QStringLiteral("R"), QStringLiteral("F")},
          {QStringLiteral("Razão"), QStringLiteral("Fantasia")}, 2);

    // Boleto Laser
    p = NovaPagina(QStringLiteral("Boleto Laser"));
    s = Secao(p, QString());
    Radio(s, QStringLiteral("Tipo de Data Emissão Remessa"),
          QStringLiteral("conf_tipo_dt_emi_remessa"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Dt Lanc - Modificável em Renegociação/Efetivação"),
           QStringLiteral("Dt Emi - Dt. Emissão da Nota")});

    // Força de Vendas
    p = NovaPagina(QStringLiteral("Força de Vendas"));
    s = Secao(p, QString());
    Caixa(s, QStringLiteral("Margem Mínima de Preço"), QStringLiteral("conf_fv_perc_min"), nullptr,
          80);
    Caixa(s, QStringLiteral("Margem Máxima de Preço"), QStringLiteral("conf_fv_perc_max"), nullptr,
          80);
    Check(s, QStringLiteral("Recusa Pedido por Limite de Crédito Excedido"),
          QStringLiteral("conf_fv_recusa_lim_cred"));
    Check(s, QStringLiteral("Recebe Pedido Sempre Pendente"),
          QStringLiteral("conf_fv_sempre_pendente"));
    Check(s, QStringLiteral("Usa Plano de Pag Padrão (Máximo) do Cliente"),
          QStringLiteral("conf_fv_usa_pp_cli_padrao"));
    Check(s, QStringLiteral("Recusa Item sem Estoque"),
          QStringLiteral("conf_fv_recusa_item_sem_est"));
    Check(s, QStringLiteral("Vende com Boleto em operações 'G'"),
          QStringLiteral("conf_fv_vende_bo_opnf_n_contab"));
    Check(s, QStringLiteral("Aceita Pedido(Pendente) para Cliente Bloqueado"),
          QStringLiteral("conf_fv_pv_clibloq"));
    Check(s, QStringLiteral("Recebe Pedido Sempre Bloqueado"),
          QStringLiteral("conf_fv_sempre_bloqueado"));
    s = Secao(p, QStringLiteral("Intervalo de Recepção de Pedidos"));
    {
        auto lista = [s](const QString &nome, int ultimo) {
            auto *cb = new TComboBox(s);
            cb->SetName(nome);
            cb->SetStyle(csDropDownList);
            cb->Items().Assign(Numeros(ultimo));
            cb->SetItemIndex(0);
            return cb;
        };
        ComboHoraIni = lista(QStringLiteral("ComboHoraIni"), 23);
        ComboMinIni = lista(QStringLiteral("ComboMinIni"), 59);
        ComboSegIni = lista(QStringLiteral("ComboSegIni"), 59);
        ComboHoraFim = lista(QStringLiteral("ComboHoraFim"), 23);
        ComboMinFim = lista(QStringLiteral("ComboMinFim"), 59);
        ComboSegFim = lista(QStringLiteral("ComboSegFim"), 59);
        Linha(s, new TLabel(QStringLiteral("Início"), s), ComboHoraIni, ComboMinIni, ComboSegIni);
        Linha(s, new TLabel(QStringLiteral("Fim"), s), ComboHoraFim, ComboMinFim, ComboSegFim);
    }
    s = Secao(p, QString());
    Radio(s, QStringLiteral("No caso de ocorrer Cortes"), QStringLiteral("confcondicaocortepvfv"),
          {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("R")},
          {QStringLiteral("Mantém o status obtido no processamento anterior (A)"),
           QStringLiteral("Aceita o pedido como pendente (P)"),
           QStringLiteral("Recusa o pedido (R)")});
    Radio(s, QStringLiteral("Vincular Bonificação/Troca"), QStringLiteral("confvincularboniftroca"),
          sn, simNao, 2);
    s = Secao(p, QStringLiteral("B2B"));
    Check(s, QStringLiteral("Recebe Pedido Sempre Pendente"),
          QStringLiteral("conf_b2b_sempre_pendente"));
    Check(s, QStringLiteral("Recusa pedido com financeiro aberto em multiplas empresas"),
          QStringLiteral("conf_fv_doc_mult_emp"));

    // Cliente
    p = NovaPagina(QStringLiteral("Cliente"));
    s = Secao(p, QString());
    Check(s, QStringLiteral("Usa Abastecimento de Mercadoria"),
          QStringLiteral("conf_usa_abastecimento"));
    Check(s, QStringLiteral("Usa Senha Livro preço/Dados Gerenciais"),
          QStringLiteral("conf_livro_cli_dados_gerenciais"));
    Check(s, QStringLiteral("Permite cadastrar cliente com mesmo CNPJ/CPF"),
          QStringLiteral("conf_permite_cpf_repetido"));
    Radio(s, QStringLiteral("Bloquear Grupo de Cliente"), QStringLiteral("confbloqgrupocliente"),
          sn, simNao, 2);
    s = Secao(p, QStringLiteral("Bloquear Cliente Sem Venda"));
    Caixa(s, QStringLiteral("Bloquear cliente por:"), QStringLiteral("confbloqclisemvenda"),
          nullptr, 60, new TLabel(QStringLiteral("dias"), s));

    // Cliente Padrão
    p = NovaPagina(QStringLiteral("Cliente Padrão"));
    s = Secao(p, QStringLiteral("Bloqueio"));
    Check(s, QStringLiteral("Bloqueado"), QStringLiteral("ccpbloq"), ccp);
    Check(s, QStringLiteral("Em Negociação"), QStringLiteral("ccpnegociacao"), ccp);
    MemoBloqObs = new TMemo(s);
    MemoBloqObs->SetName(QStringLiteral("MemoBloqObs"));
    MemoBloqObs->setMaximumHeight(70);
    Linha(s, MemoBloqObs);
    MemoBloqObs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    s = Secao(p, QStringLiteral("Plano de Pagamento"));
    CaixaCodigo(s, QStringLiteral("Plano"), QStringLiteral("ccpplpgcod"), ccp);
    Caixa(s, QStringLiteral("Prazo Max."), QStringLiteral("ccppzmax"), ccp, 60);
    s = Secao(p, QStringLiteral("Boleto"));
    Caixa(s, QStringLiteral("Vl. Min. Boleto"), QStringLiteral("ccpvlminbol"), ccp, 90);
    Caixa(s, QStringLiteral("Vl. Despesas"), QStringLiteral("ccpdespbol"), ccp, 90);
    s = Secao(p, QStringLiteral("Livro de Preço"));
    CaixaCodigo(s, QStringLiteral("Livro"), QStringLiteral("ccplplpcod"), dm_->DsConfCliPadraoLP);
    s = Secao(p, QStringLiteral("Limite de Crédito Inicial"));
    Caixa(s, QStringLiteral("Valor do Limite"), QStringLiteral("ccpvllim"), ccp, 90);
    Caixa(s, QStringLiteral("Qtde Dias"), QStringLiteral("ccpdiasvenclim"), ccp, 60);
    s = Secao(p, QStringLiteral("Pedido"));
    Caixa(s, QStringLiteral("Vl. Min. Pedido"), QStringLiteral("ccpvlminped"), ccp, 90);
    s = Secao(p, QStringLiteral("Cobranças"));
    {
        auto *rotuloTipo = new TLabel(QStringLiteral("Tipo Cob."), s);
        EditTipoCob = new TEdit(s);
        EditTipoCob->SetName(QStringLiteral("EditTipoCob"));
        EditTipoCob->setMaximumWidth(60);
        bbTipoCob = new TSpeedButton(s);
        bbTipoCob->SetName(QStringLiteral("bbTipoCob"));
        bbTipoCob->SetCaption(QStringLiteral("..."));
        EditTipoCobDes = new TEdit(s);
        EditTipoCobDes->SetName(QStringLiteral("EditTipoCobDes"));
        EditTipoCobDes->SetReadOnly(true);
        EditTipoCobDes->SetTabStop(false);
        EditTipoCobDes->SetColor(clInfoBk);
        Linha(s, rotuloTipo, EditTipoCob, bbTipoCob, EditTipoCobDes);
        auto *rotuloSeq = new TLabel(QStringLiteral("Sequência"), s);
        EditSeqTC = new TEdit(s);
        EditSeqTC->SetName(QStringLiteral("EditSeqTC"));
        EditSeqTC->setMaximumWidth(60);
        Linha(s, rotuloSeq, EditSeqTC);
        GridTC = new TDBGrid(s);
        GridTC->SetName(QStringLiteral("GridTC"));
        GridTC->SetDataSource(dm_->DsConfCliPadraoTC);
        GridTC->SetReadOnly(true);
        for (const char *c : {"ccptctccod", "tcdes", "ccptcseq"})
            GridTC->Columns().Add()->SetFieldName(QLatin1String(c));
        GridTC->setMinimumHeight(140);
        Linha(s, GridTC);
        GridTC->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        entradasTC_ = {EditTipoCob, bbTipoCob, EditSeqTC};
        semEnter_ << EditSeqTC;
    }

    // Carregamento
    p = NovaPagina(QStringLiteral("Carregamento"));
    s = Secao(p, QString());
    Caixa(s, QStringLiteral("Bloqueia motorista com acerto pendente a "),
          QStringLiteral("confbloqmotefetpend"), nullptr, 60,
          new TLabel(QStringLiteral("dias"), s));

    // Financeiro
    p = NovaPagina(QStringLiteral("Financeiro"));
    s = Secao(p, QStringLiteral("Contas de Transferencia entre caixas"));
    CaixaCodigo(s, QStringLiteral("Crédito"), QStringLiteral("confcontacredtransfcx"));
    CaixaCodigo(s, QStringLiteral("Débito"), QStringLiteral("confcontadebtransfcx"));
    s = Secao(p, QStringLiteral("Efetivação Automática"));
    Radio(s, QStringLiteral("Ativar Efetivação Automática"), QStringLiteral("confefetivarauto"), sn,
          simNao, 2);
    CaixaCodigo(s, QStringLiteral("Caixa Para Efetivação Automática"),
                QStringLiteral("confcxefetautomatica"));
    Radio(s, QStringLiteral("Usar Data De Entrega p/ Gerar Financeiro"),
          QStringLiteral("confusadtentregaparagerarfin"), sn, simNao, 2);

    // Contas a Pagar
    p = NovaPagina(QStringLiteral("Contas a Pagar"));
    s = Secao(p, QString());
    Radio(s, QStringLiteral("Usa Autorização de Contas a Pagar"),
          QStringLiteral("confusaautorizacaocpag"), sn, simNao, 2);

    // Meta
    p = NovaPagina(QStringLiteral("Meta"));
    s = Secao(p, QString());
    Radio(s, QStringLiteral("Tipo de Meta"), QStringLiteral("conftipometa"),
          {QStringLiteral("EMPRESA_VENDEDOR"), QStringLiteral("VENDEDOR_DISTRIBUICAO"),
           QStringLiteral("VENDEDOR_CATEGORIA")},
          {QStringLiteral("Meta Vendedor"), QStringLiteral("Meta Vendedor por Distribuição"),
           QStringLiteral("Meta Vendedor por Categoria")});

    // Regua de cobrança
    p = NovaPagina(QStringLiteral("Regua de cobrança"));
    s = Secao(p, QStringLiteral("E-mail"));
    Caixa(s, QStringLiteral("Host"), QStringLiteral("conf_regua_host"), nullptr, 220);
    Caixa(s, QStringLiteral("Porta"), QStringLiteral("conf_regua_porta"), nullptr, 70);
    Caixa(s, QStringLiteral("Usuário"), QStringLiteral("conf_regua_email"), nullptr, 220);
    Caixa(s, QStringLiteral("De:"), QStringLiteral("conf_regua_from"), nullptr, 220);
    Lista(s, QStringLiteral("SSL"), QStringLiteral("conf_regua_ssl"), sn);
    Lista(s, QStringLiteral("TSL"), QStringLiteral("conf_regua_tsl"), sn);
    Caixa(s, QStringLiteral("Assunto"), QStringLiteral("conf_regua_assunto"), nullptr, 220);
    // The password is never shown on screen.
    Caixa(s, QStringLiteral("Senha"), QStringLiteral("conf_regua_email_senha"), nullptr, 160)
        ->SetPasswordChar(QLatin1Char('*'));
    btTestar = new TButton(s);
    btTestar->SetName(QStringLiteral("btTestar"));
    btTestar->SetCaption(QStringLiteral("Testar"));
    Linha(s, btTestar);
    s = Secao(p, QString());
    {
        auto caixa = [s](const QString &nome, int largura) {
            auto *ed = new TEdit(s);
            ed->SetName(nome);
            if (largura > 0)
                ed->setMaximumWidth(largura);
            return ed;
        };
        EditDias = caixa(QStringLiteral("EditDias"), 60);
        EditMensagem = caixa(QStringLiteral("EditMensagem"), 0);
        EditSMS = caixa(QStringLiteral("EditSMS"), 0);
        EditSMS->SetMaxLength(140);
        Linha(s, new TLabel(QStringLiteral("Dias"), s), EditDias);
        Linha(s, new TLabel(QStringLiteral("Mensagem"), s), EditMensagem);
        Linha(s, new TLabel(QStringLiteral("SMS"), s), EditSMS);
        EditMensagem->setMinimumWidth(320);
        EditSMS->setMinimumWidth(320);
        GridRegua = new TDBGrid(s);
        GridRegua->SetName(QStringLiteral("GridRegua"));
        GridRegua->SetDataSource(dm_->DsConfReguaCob);
        GridRegua->SetReadOnly(true);
        for (const char *c : {"confreguacob_dias", "confreguacob_mensagem", "confreguacob_sms"})
            GridRegua->Columns().Add()->SetFieldName(QLatin1String(c));
        GridRegua->setMinimumHeight(160);
        Linha(s, GridRegua);
        GridRegua->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        semEnter_ << EditSMS;
    }

    // PDV
    p = NovaPagina(QStringLiteral("PDV"));
    s = Secao(p, QStringLiteral("Geral"));
    Check(s, QStringLiteral("Usa gaveta"), QStringLiteral("conf_pdvusagaveta"), pdv);
    Check(s, QStringLiteral("Usa balança"), QStringLiteral("conf_pdvusabalanca"), pdv);
    Check(s, QStringLiteral("UsaTEF"), QStringLiteral("conf_pdvusatef"), pdv);
    Check(s, QStringLiteral("Usa preview DANFE"), QStringLiteral("conf_pdvpreviewdanfe"), pdv);
    Check(s, QStringLiteral("Usa RCA"), QStringLiteral("conf_pdvusarca"), pdv);
    Check(s, QStringLiteral("Usa cliente carteira"), QStringLiteral("conf_pdvusaclientecart"), pdv);
    Check(s, QStringLiteral("Imprime pedido"), QStringLiteral("conf_pdvimprimeped"), pdv);
    Check(s, QStringLiteral("Permite fechar caixa com documentos não enviados"),
          QStringLiteral("conf_pdvpermitefecharcaixa"), pdv);
    Check(s, QStringLiteral("Usa busca de produtos"), QStringLiteral("conf_pdvusabuscaproduto"),
          pdv);
    Check(s, QStringLiteral("Usa sincronismo"), QStringLiteral("conf_pdvusasincronismo"), pdv);
    Check(s, QStringLiteral("Envia contigência automaticamente"), QStringLiteral("conf_pdvenvcont"),
          pdv);
    Radio(s, QStringLiteral("Tipo de desconto"), QStringLiteral("conf_pdvambientedesc"),
          {QStringLiteral("C"), QStringLiteral("P")},
          {QStringLiteral("Cabeçalho"), QStringLiteral("Item")}, 2, pdv);
    Check(s, QStringLiteral("Usa concentrador"), QStringLiteral("conf_pdvusaconcentrador"), pdv);
    CaixaCodigo(s, QStringLiteral("OPNF NFce"), QStringLiteral("conf_pdvopnfnf"), pdv);
    CaixaCodigo(s, QStringLiteral("OPNF PV"), QStringLiteral("conf_pdvopnfdoc"), pdv);
    Lista(s, QStringLiteral("SSLCryptLib"), QStringLiteral("conf_pdvnfesslcryptlib"),
          {QStringLiteral("cryNone"), QStringLiteral("cryOpenSSL"), QStringLiteral("cryCapicom"),
           QStringLiteral("cryWinCrypt")},
          pdv);
    Lista(s, QStringLiteral("SSLHttpLib"), QStringLiteral("conf_pdvnfesslhttplib"),
          {QStringLiteral("httpNone"), QStringLiteral("httpWinINet"), QStringLiteral("httpWinHttp"),
           QStringLiteral("httpOpenSSL"), QStringLiteral("httpIndy")},
          pdv);
    Lista(s, QStringLiteral("SSLLib"), QStringLiteral("conf_pdvnfessllib"),
          {QStringLiteral("libNone"), QStringLiteral("libOpenSSL"), QStringLiteral("libCapicom"),
           QStringLiteral("libCapicomDelphiSoap"), QStringLiteral("libWinCrypt"),
           QStringLiteral("libCustom")},
          pdv);
    Lista(s, QStringLiteral("SSLXmlSignLib"), QStringLiteral("conf_pdvnfesslxmlsignlib"),
          {QStringLiteral("xsNone"), QStringLiteral("xsXmlSec"), QStringLiteral("xsMsXml"),
           QStringLiteral("xsMsXmlCapicom"), QStringLiteral("xsLibXml2")},
          pdv);
    Lista(s, QStringLiteral("SSLType"), QStringLiteral("conf_pdvnfessltype"),
          {QStringLiteral("LT_all,"), QStringLiteral("LT_SSLv2"), QStringLiteral("LT_SSLv3"),
           QStringLiteral("LT_TLSv1"), QStringLiteral("LT_TLSv1_1"), QStringLiteral("LT_TLSv1_2"),
           QStringLiteral("LT_TLSv1_3"), QStringLiteral("LT_SSHv2")},
          pdv);
    s = Secao(p, QStringLiteral("Terminais"));
    {
        // A box with its label; a code box gets its list button beside it.
        auto caixa = [this, s](const QString &rotulo, const QString &nome, int largura,
                               TSpeedButton **botao = nullptr) {
            auto *ed = new TEdit(s);
            ed->SetName(nome);
            if (largura > 0)
                ed->setMaximumWidth(largura);
            entradasPDV_ << ed;
            if (botao) {
                *botao = new TSpeedButton(s);
                (*botao)->SetName(QStringLiteral("bb") + nome.mid(4));
                (*botao)->SetCaption(QStringLiteral("..."));
                entradasPDV_ << *botao;
            }
            Linha(s, new TLabel(rotulo, s), ed, botao ? *botao : nullptr);
            return ed;
        };
        EditPdvNum = caixa(QStringLiteral("Numero"), QStringLiteral("EditPdvNum"), 60);
        EditPdvNum->SetMaxLength(4);
        EditPdvDes = caixa(QStringLiteral("Descrição"), QStringLiteral("EditPdvDes"), 0);
        EditPdvDes->SetMaxLength(60);
        EditPdvCx = caixa(QStringLiteral("Caixa"), QStringLiteral("EditPdvCx"), 80, &bbPdvCx);
        EditPdvCli =
            caixa(QStringLiteral("Cli.Padrão"), QStringLiteral("EditPdvCli"), 80, &bbPdvCli);
        EditPdvIP = caixa(QStringLiteral("IP"), QStringLiteral("EditPdvIP"), 160);
        EditPdvDB = caixa(QStringLiteral("Database"), QStringLiteral("EditPdvDB"), 160);
        EditPdvPorta = caixa(QStringLiteral("Porta"), QStringLiteral("EditPdvPorta"), 70);
        EditPdvPorta->SetMaxLength(8);
        EditPdvUsu = caixa(QStringLiteral("DB.Usuário"), QStringLiteral("EditPdvUsu"), 160);
        EditPdvPass = caixa(QStringLiteral("DB.Password"), QStringLiteral("EditPdvPass"), 160);
        // The terminal's database password is typed masked and never listed.
        EditPdvPass->SetPasswordChar(QLatin1Char('*'));
        GridPDV = new TDBGrid(s);
        GridPDV->SetName(QStringLiteral("GridPDV"));
        GridPDV->SetDataSource(dm_->DsPDVi);
        GridPDV->SetReadOnly(true);
        for (const char *c : {"pdvnum", "pdvdes", "pdvcxcod", "pdvclipadrao", "pdvip", "pdvdb",
                              "pdvporta", "pdvusu"})
            GridPDV->Columns().Add()->SetFieldName(QLatin1String(c));
        GridPDV->setMinimumHeight(140);
        Linha(s, GridPDV);
        GridPDV->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        semEnter_ << EditPdvPass;
    }
}

// --- lookups and events --------------------------------------------------------------------

void TFormConf::CriaLookups()
{
    auto liga = [this](const QString &coluna, TSQLLookupEvent consultas) {
        TCriadorLookup::Create(findChild<QWidget *>(QStringLiteral("DBEdit_") + coluna),
                               {findChild<QWidget *>(QStringLiteral("EditDes_") + coluna)},
                               findChild<QWidget *>(QStringLiteral("bb_") + coluna),
                               std::move(consultas));
    };
    const TSQLLookupEvent clientes =
        Consultas(QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                 "where parcod = :0"),
                  QStringLiteral("select parcod as \"Código\", pardes as \"Descrição\", "
                                 "mundes as \"Município\" from par join cli on cliparcod = parcod "
                                 "left join mun on muncod = parmuncod where pardes like :0 "
                                 "order by pardes"));
    liga(QStringLiteral("conf_cli_pvvarejo"), clientes);
    // A terminal's default client: the same client list.
    TCriadorLookup::Create(EditPdvCli, {}, bbPdvCli, clientes);
    liga(QStringLiteral("conf_rca_pvvarejo"),
         Consultas(QStringLiteral("select pardes from par join rca on rcaparcod = parcod "
                                  "where parcod = :0 and parsit = 'A'"),
                   QStringLiteral("select parcod as \"Código\", pardes as \"Nome\", "
                                  "parcnpjcpf as \"CPF\" from par join rca on rcaparcod = parcod "
                                  "where parsit = 'A' and pardes like :0 order by pardes")));
    for (const char *c : {"conf_opnf_pvvarejo", "conf_pdvopnfnf", "conf_pdvopnfdoc"})
        liga(QLatin1String(c), LookupOperacao());
    const TSQLLookupEvent tipoCobranca =
        Consultas(SqlTipoCobranca,
                  QStringLiteral("select tccod as \"Código\", tcdes as \"Descrição\" from tc "
                                 "where tccom = 'S' and tcdes like :0 order by tcdes"));
    liga(QStringLiteral("conf_tc_pvvarejo"), tipoCobranca);
    lookupTC_ = TCriadorLookup::Create(EditTipoCob, {EditTipoCobDes}, bbTipoCob, tipoCobranca);
    liga(QStringLiteral("conflpclpecf"),
         Consultas(QStringLiteral("select clpdes from clp where clpcod = :0 and exists "
                                  "(select 1 from lpclp where lpclpclpcod = clpcod)"),
                   QStringLiteral("select distinct clpcod as \"Código\", clpdes as \"Descrição\" "
                                  "from clp join lpclp on lpclpclpcod = clpcod "
                                  "where clpdes like :0 order by 2")));
    liga(QStringLiteral("confcontacredtransfcx"), LookupConta(QStringLiteral("E")));
    liga(QStringLiteral("confcontadebtransfcx"), LookupConta(QStringLiteral("S")));
    liga(QStringLiteral("conf_pv_usu_gerente"),
         Consultas(QStringLiteral("select pardes from usu join par on parcod = usufunparcod "
                                  "where usufunparcod = :0"),
                   QStringLiteral("select usufunparcod as \"Código\", pardes as \"Nome\" from usu "
                                  "join par on parcod = usufunparcod where pardes like :0 "
                                  "order by pardes")));
    TCriadorSQL *caixas = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                              QStringLiteral("cxdes as descricao"), this);
    liga(QStringLiteral("conf_cx_pvvarejo"), caixas->Callback());
    liga(QStringLiteral("confcxefetautomatica"), caixas->Callback());
    // A terminal's cash register: the same generic lookup.
    TCriadorLookup::Create(EditPdvCx, {}, bbPdvCx, caixas->Callback());
    TCriadorSQL *planos = TCriadorSQL::Create(QStringLiteral("plpg"), QStringLiteral("plpgcod"),
                                              QStringLiteral("plpgdes as descricao"), this);
    liga(QStringLiteral("conf_pp_pvvarejo"), planos->Callback());
    liga(QStringLiteral("ccpplpgcod"), planos->Callback());
    TCriadorSQL *livros = TCriadorSQL::Create(QStringLiteral("lp"), QStringLiteral("lpcod"),
                                              QStringLiteral("lpdes as descricao"), this);
    liga(QStringLiteral("conflpecf"), livros->Callback());
    liga(QStringLiteral("ccplplpcod"), livros->Callback());

    memoBloq_ = std::make_unique<TMemoCRUD>(
        MemoBloqObs, QStringLiteral("update confclipadrao set ccpbloqobs = :0 where ccpcod = :1"),
        QStringLiteral("select ccpbloqobs from confclipadrao where ccpcod = :0"),
        &dm_->QConfCliPadrao->FieldByName(QStringLiteral("ccpcod")));

    for (const char *c : {"ccpvllim", "ccpvlminped", "ccpvlminbol", "ccpdespbol"})
        TCompCtrl::Cria(findChild<QWidget *>(QStringLiteral("DBEdit_") + QLatin1String(c)))
            ->AceitarDecimal();
    for (const char *c : {"ccpdiasvenclim", "ccppzmax", "confbloqclisemvenda"})
        TCompCtrl::Cria(findChild<QWidget *>(QStringLiteral("DBEdit_") + QLatin1String(c)))
            ->AceitarNumeros();
}

void TFormConf::LigaEventos()
{
    tbAlterar->OnClick = [this](QObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    btTestar->OnClick = [this](QObject *s) { btTestarClick(s); };
    bbDirInst->OnClick = [this](QObject *s) { bbDirInstClick(s); };
    bbLogo->OnClick = [this](QObject *s) { bbLogoClick(s); };

    dm_->AoAtualizarRegistro = [this] { AtualizaControlesRegistro(); };
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela) { AtualizaEstadoControles(); };

    // "Agrupa Lançamento na Baixa de Doc." and "Permite Agrupar com Cobranças Distintas".
    auto *baixa = findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_conf_agrup_doc_baixa"));
    auto *distintas =
        findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_conf_permite_agrup_cob_dist"));
    auto marca = [this](const char *coluna, const char *valor) {
        TDataSet *ds = dm_->QueryConf;
        if ((ds->State() == dsEdit || ds->State() == dsInsert) &&
            Campo(QLatin1String(coluna)).AsString() != QLatin1String(valor))
            Campo(QLatin1String(coluna)).SetAsString(QLatin1String(valor));
    };
    baixa->OnClick = [baixa, marca](QObject *) {
        if (!baixa->Checked())
            marca("conf_permite_agrup_cob_dist", "N");
    };
    distintas->OnClick = [distintas, marca](QObject *) {
        if (distintas->Checked())
            marca("conf_agrup_doc_baixa", "S");
    };
    auto *mapaPedido = findChild<TDBCheckBox *>(QStringLiteral("DBCheckBox_confmappv"));
    mapaPedido->OnClick = [this, mapaPedido](QObject *) {
        LabelMapPVLay->SetVisible(mapaPedido->Checked());
        DBEditMapPVLay->SetVisible(mapaPedido->Checked());
    };

    GridEsi->OnKeyPress = [this](QObject *, QChar &key) { AvancaColunaGrid(GridEsi, key); };

    EditDias->OnExit = [this](QObject *s) { EditDiasExit(s); };
    EditSMS->OnKeyPress = [this](QObject *, QChar &key) {
        if (key.unicode() == VK_RETURN) {
            key = QChar();
            ConfirmaRegua();
        }
    };
    GridRegua->OnDblClick = [this](QObject *s) { GridReguaDblClick(s); };
}

TField &TFormConf::Campo(const QString &coluna) const
{
    return dm_->QueryConf->FieldByName(coluna);
}

// Posts a row being edited, or gives up a new one nothing was typed into.
void TFormConf::ConfirmaEdicao(TQuery *query)
{
    if (query->State() == dsInsert && !query->Modified())
        query->Cancel();
    else if (query->State() == dsEdit || query->State() == dsInsert)
        query->Post();
}

// --- showing and closing -------------------------------------------------------------------

void TFormConf::FormShow(QObject *sender)
{
    TFormCRUD::FormShow(sender);
    IniciaFormulario(this);
    PageControl1->SetActivePageIndex(0);
    AtualizaEstadoControles();
}

void TFormConf::FormClose(QObject *sender, TCloseAction &action)
{
    TFormCRUD::FormClose(sender, action);
    dm_->QImpressora->Close();
}

void TFormConf::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(dm_->DsConf, key, 63, PageControl1, this);
}

// Enter moves to the next control, except where it confirms an entry or belongs to the text.
void TFormConf::FormKeyPress(QObject *, QChar &key)
{
    if (key.unicode() != VK_RETURN)
        return;
    QWidget *ativo = ActiveControl();
    if (!ativo || semEnter_.contains(ativo) || dynamic_cast<TCustomMemo *>(ativo) ||
        dynamic_cast<TDBGrid *>(ativo))
        return;
    SelectNext(ativo, true, true);
    key = QChar();
}

// --- refreshing from the row ---------------------------------------------------------------

void TFormConf::AtualizaControlesRegistro()
{
    TQuery *q = dm_->QueryConf;
    const bool comEmpresa =
        q->Active() && !q->IsEmpty() && !Campo(QStringLiteral("confempparcod")).IsNull();
    textoNF_.clear();
    textoRomaneio_.clear();
    if (comEmpresa) {
        const Variant empresa = Campo(QStringLiteral("confempparcod")).Value();
        textoNF_ =
            RetornaValorSQL(QStringLiteral("select confmensnf from conf where confempparcod = :0"),
                            empresa)
                .AsString();
        textoRomaneio_ = RetornaValorSQL(QStringLiteral("select conf_obs_romaneio from conf "
                                                        "where confempparcod = :0"),
                                         empresa)
                             .AsString();
    }
    MemoObsNF->SetText(textoNF_);
    MemoObsRomaneio->SetText(textoRomaneio_);

    const int ordem = comEmpresa ? Campo(QStringLiteral("conf_ordem_map")).AsInteger() : 0;
    ComboOrdemMap->SetItemIndex(ordem >= 1 && ordem <= ComboOrdemMap->Items().Count() ? ordem - 1
                                                                                      : -1);
    PreencheDescricoes();
    MostraHorario(comEmpresa ? Campo(QStringLiteral("confhorarioinireceberfv")).AsString()
                             : QString(),
                  ComboHoraIni, ComboMinIni, ComboSegIni);
    MostraHorario(comEmpresa ? Campo(QStringLiteral("confhorariofimreceberfv")).AsString()
                             : QString(),
                  ComboHoraFim, ComboMinFim, ComboSegFim);
    memoBloq_->Carregar();
    const bool mapaPedido =
        comEmpresa && Campo(QStringLiteral("confmappv")).AsString() == QLatin1String("S");
    LabelMapPVLay->SetVisible(mapaPedido);
    DBEditMapPVLay->SetVisible(mapaPedido);
}

void TFormConf::PreencheDescricoes()
{
    auto valor = [](TQuery *q, const char *coluna) {
        if (!q->Active() || q->IsEmpty())
            return Variant::Null();
        const Variant v = q->FieldByName(QLatin1String(coluna)).Value();
        return v.IsEmpty() ? Variant::Null() : v;
    };
    TQuery *c = dm_->QueryConf;
    const Variant parametros = VarArrayOf(
        {valor(c, "conf_cli_pvvarejo"), valor(c, "conf_rca_pvvarejo"),
         valor(c, "conf_opnf_pvvarejo"), valor(c, "conf_tc_pvvarejo"), valor(c, "conf_cx_pvvarejo"),
         valor(c, "conf_pp_pvvarejo"), valor(c, "conf_pv_usu_gerente"), valor(c, "conflpecf"),
         valor(c, "conflpclpecf"), valor(dm_->QConfCliPadrao, "ccpplpgcod"),
         valor(dm_->QConfCliPadraoLP, "ccplplpcod"), valor(dm_->QueryPDV, "conf_pdvopnfnf"),
         valor(dm_->QueryPDV, "conf_pdvopnfdoc"), valor(c, "confcxefetautomatica"),
         valor(c, "confcontacredtransfcx"), valor(c, "confcontadebtransfcx")});
    const QString sql = QStringLiteral(
        "select (select pardes from par where parcod = :0), "
        "(select pardes from par where parcod = :1), "
        "(select opnfdes from opnf where opnfcod = :2), "
        "(select tcdes from tc where tccod = :3), "
        "(select cxdes from cx where cxcod = :4), "
        "(select plpgdes from plpg where plpgcod = :5), "
        "(select pardes from usu join par on parcod = usufunparcod where usufunparcod = :6), "
        "(select lpdes from lp where lpcod = :7), "
        "(select clpdes from clp where clpcod = :8), "
        "(select plpgdes from plpg where plpgcod = :9), "
        "(select lpdes from lp where lpcod = :10), "
        "(select opnfdes from opnf where opnfcod = :11), "
        "(select opnfdes from opnf where opnfcod = :12), "
        "(select cxdes from cx where cxcod = :13), "
        "(select conta_descricao from conta where conta_id = :14 and conta_tipo = 'E' "
        "and coalesce(conta_status, '') <> 'I'), "
        "(select conta_descricao from conta where conta_id = :15 and conta_tipo = 'S' "
        "and coalesce(conta_status, '') <> 'I')");
    const QStringList colunas = {QStringLiteral("conf_cli_pvvarejo"),
                                 QStringLiteral("conf_rca_pvvarejo"),
                                 QStringLiteral("conf_opnf_pvvarejo"),
                                 QStringLiteral("conf_tc_pvvarejo"),
                                 QStringLiteral("conf_cx_pvvarejo"),
                                 QStringLiteral("conf_pp_pvvarejo"),
                                 QStringLiteral("conf_pv_usu_gerente"),
                                 QStringLiteral("conflpecf"),
                                 QStringLiteral("conflpclpecf"),
                                 QStringLiteral("ccpplpgcod"),
                                 QStringLiteral("ccplplpcod"),
                                 QStringLiteral("conf_pdvopnfnf"),
                                 QStringLiteral("conf_pdvopnfdoc"),
                                 QStringLiteral("confcxefetautomatica"),
                                 QStringLiteral("confcontacredtransfcx"),
                                 QStringLiteral("confcontadebtransfcx")};
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, parametros);
    for (int i = 0; i < colunas.size(); ++i)
        DefineTextoControle(findChild<QWidget *>(QStringLiteral("EditDes_") + colunas[i]),
                            q->IsEmpty() ? QString() : q->Fields(i).AsString());
}

QList<QWidget *> TFormConf::ControlesSoAlterando() const
{
    QList<QWidget *> lista = botoesLista_ + entradasTC_ + entradasPDV_;
    lista << ComboHoraIni << ComboMinIni << ComboSegIni << ComboHoraFim << ComboMinFim
          << ComboSegFim << EditDias << EditMensagem << EditSMS;
    return lista;
}

void TFormConf::AtualizaEstadoControles()
{
    const TDataSetState estado = dm_->QueryConf->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    const bool alterando = estado == dsEdit;
    AtualizaBotoesToolbarPermissoes(dm_->DsConf, this, false, false, DireitoAlterarTela());
    tbNovo->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    bbDirInst->SetEnabled(editando);
    bbLogo->SetEnabled(editando);
    ComboOrdemMap->SetEnabled(editando);
    MemoObsNF->SetReadOnly(!editando);
    MemoObsRomaneio->SetReadOnly(!editando);
    MemoBloqObs->SetReadOnly(!editando);
    for (TDBGrid *grade : {GridImpressora, GridEsi}) {
        grade->SetReadOnly(!editando);
        grade->SetColor(editando ? clWindow : clInfoBk);
    }
    for (QWidget *w : ControlesSoAlterando())
        if (auto *controle = dynamic_cast<TControl *>(w))
            controle->SetEnabled(alterando);
}

// --- toolbar -------------------------------------------------------------------------------

void TFormConf::tbAlterarClick(QObject *)
{
    try {
        Controle()->Alterar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormConf::tbGravarClick(QObject *)
{
    Gravar();
}

bool TFormConf::Gravar()
{
    TQuery *conf = dm_->QueryConf;
    try {
        if (conf->State() == dsEdit || conf->State() == dsInsert) {
            Campo(QStringLiteral("conf_ordem_map")).SetAsInteger(ComboOrdemMap->ItemIndex() + 1);
            Campo(QStringLiteral("confhorarioinireceberfv"))
                .SetAsString(TextoHorario(ComboHoraIni, ComboMinIni, ComboSegIni));
            Campo(QStringLiteral("confhorariofimreceberfv"))
                .SetAsString(TextoHorario(ComboHoraFim, ComboMinFim, ComboSegFim));
            conf->Post();
        }
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
        return false;
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return false;
    }

    const Variant empresa = Campo(QStringLiteral("confempparcod")).Value();
    const QString textoNF = MemoObsNF->Text();
    const QString textoRomaneio = MemoObsRomaneio->Text();
    QList<TQuery *> aplicados;
    TEscopoTransacao transacao(this);
    try {
        if (conf->UpdatesPending())
            conf->ApplyUpdates();
        aplicados << conf;
        if (textoNF != textoNF_)
            ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = :1"),
                       VarArrayOf({Variant(textoNF), empresa}));
        if (textoRomaneio != textoRomaneio_)
            ExecutaSQL(
                QStringLiteral("update conf set conf_obs_romaneio = :0 where confempparcod = :1"),
                VarArrayOf({Variant(textoRomaneio), empresa}));
        for (TQuery *detalhe : dm_->DetalhesGravacao()) {
            if (detalhe->Active() && detalhe->UpdatesPending()) {
                detalhe->ApplyUpdates();
                aplicados << detalhe;
            }
        }
        memoBloq_->Gravar();
        transacao.Confirmar();
    } catch (const EAbort &) {
        transacao.Cancelar();
        return false;
    } catch (const Exception &e) {
        transacao.Cancelar();
        MostraTextoExcecao(e);
        return false;
    }
    for (TQuery *q : aplicados)
        q->CommitUpdates();
    textoNF_ = textoNF;
    textoRomaneio_ = textoRomaneio;
    AtualizaEstadoControles();
    return true;
}

// --- buttons -------------------------------------------------------------------------------

void TFormConf::bbDirInstClick(QObject *)
{
    SelecionaDiretorio(findChild<QWidget *>(QStringLiteral("DBEdit_confdirinst")));
}

void TFormConf::bbLogoClick(QObject *)
{
    TOpenDialog dialogo;
    dialogo.Title = QStringLiteral("Selecione o Logo");
    dialogo.DefaultExt = QStringLiteral("*.jpg");
    dialogo.Filter = QStringLiteral("JPG (*.jpg)|*.jpg|Todos os arquivos (*.*)|*.*");
    dialogo.InitialDir = ProgramFolder();
    if (dialogo.Execute())
        Campo(QStringLiteral("confdirlogoinicial")).SetAsString(dialogo.FileName);
}

// A test e-mail with the ruler's settings, to the ruler's own address; the body is the
// company's first ruler message. A failure goes to the application's handler.
void TFormConf::btTestarClick(QObject *sender)
{
    try {
        auto texto = [this](const char *coluna) {
            return Campo(QLatin1String(coluna)).AsString().trimmed();
        };
        TSmtpClient smtp;
        smtp.SetConnectTimeout(10000);
        smtp.SetTimeout(30000);
        smtp.SetHost(texto("conf_regua_host"));
        int porta = 0;
        if (!TryStrToInt(texto("conf_regua_porta"), porta))
            throw Exception(QStringLiteral("Porta do servidor de e-mail inválida: ") +
                            texto("conf_regua_porta"));
        smtp.SetPort(porta);
        const QString usuario = texto("conf_regua_email");
        smtp.SetUser(usuario);
        smtp.SetPassword(Campo(QStringLiteral("conf_regua_email_senha")).AsString());
        if (texto("conf_regua_ssl") == QLatin1String("S"))
            smtp.SetSecurity(TSmtpSecurity::SslTls);
        else if (texto("conf_regua_tsl") == QLatin1String("S"))
            smtp.SetSecurity(TSmtpSecurity::StartTls);

        TEmailMessage mensagem;
        const QString de = texto("conf_regua_from");
        const QString nome = texto("conf_regua_assunto");
        mensagem.From = nome.isEmpty() ? de
                                       : QLatin1Char('"') + nome + QStringLiteral("\" <") + de +
                                             QLatin1Char('>');
        mensagem.To = {QLatin1Char('"') + usuario + QStringLiteral("\" <") + usuario +
                       QLatin1Char('>')};
        mensagem.ReadReceiptTo = de;
        mensagem.Body = RetornaValorSQL(QStringLiteral("select confreguacob_mensagem from "
                                                       "confreguacob where "
                                                       "confreguacob_empparcod = :0 limit 1"),
                                        Campo(QStringLiteral("confempparcod")).Value())
                            .AsString();
        smtp.Send(mensagem);
        MostraMensagem(QStringLiteral("E-mail de teste enviado para ") + usuario +
                           QStringLiteral("."),
                       MENS_INFORMACAO);
    } catch (...) {
        Application().HandleException(sender);
    }
}

// --- collection ruler ----------------------------------------------------------------------

void TFormConf::EditDiasExit(QObject *)
{
    TQuery *regua = dm_->QueryConfReguaCob;
    int dias = 0;
    if (EditDias->Text().trimmed().isEmpty() || !regua->Active() ||
        !TryStrToInt(EditDias->Text().trimmed(), dias))
        return;
    dm_->DescartaReguaIncompleta();
    ConfirmaEdicao(regua);
    if (!regua->Locate(QStringLiteral("confreguacob_dias"), Variant(dias)))
        return;
    const QString acao = PerguntaRegistroExistente();
    if (acao == QLatin1String("mrAlterar")) {
        EditMensagem->SetText(
            regua->FieldByName(QStringLiteral("confreguacob_mensagem")).AsString());
        EditSMS->SetText(regua->FieldByName(QStringLiteral("confreguacob_sms")).AsString());
    } else if (acao == QLatin1String("mrExcluir")) {
        regua->Delete();
        EditDias->Clear();
        EditMensagem->Clear();
        EditSMS->Clear();
    }
}

void TFormConf::ConfirmaRegua()
{
    TQuery *regua = dm_->QueryConfReguaCob;
    try {
        const int dias = StrToInt(ExtraiDigitos(EditDias->Text()));
        dm_->DescartaReguaIncompleta();
        ConfirmaEdicao(regua);
        if (regua->Locate(QStringLiteral("confreguacob_dias"), Variant(dias)))
            regua->Edit();
        else
            regua->Append();
        regua->FieldByName(QStringLiteral("confreguacob_dias")).SetAsInteger(dias);
        regua->FieldByName(QStringLiteral("confreguacob_mensagem"))
            .SetAsString(EditMensagem->Text());
        regua->FieldByName(QStringLiteral("confreguacob_sms")).SetAsString(EditSMS->Text());
        regua->Post();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        if (regua->State() == dsEdit || regua->State() == dsInsert)
            regua->Cancel();
        MostraTextoExcecao(e);
        return;
    }
    EditDias->Clear();
    EditMensagem->Clear();
    EditSMS->Clear();
    if (EditDias->isEnabled() && EditDias->isVisible())
        EditDias->SetFocus();
}

void TFormConf::GridReguaDblClick(QObject *)
{
    CarregaRegistroGridEditsAvanca(dm_->DsConfReguaCob, {EditDias, EditMensagem, EditSMS}, true,
                                   {QStringLiteral("confreguacob_dias"),
                                    QStringLiteral("confreguacob_mensagem"),
                                    QStringLiteral("confreguacob_sms")});
}

// --- entry panels over the grids -----------------------------------------------------------

// The default client's collection types and the point-of-sale terminals are edited through
// entry panels over their grids: the key typed in the first box finds the row (leaving it asks
// what to do with a row already there), Enter in the last box writes the boxes into that row
// or a new one, a double click on the grid brings a row's key back.
void TFormConf::CriaPaineis()
{
    TQuery *tipos = dm_->QConfCliPadraoTC;
    auto tipo = [tipos](const char *coluna) -> TField & {
        return tipos->FieldByName(QLatin1String(coluna));
    };
    PainelTC = TPainelGRID::Create(GridTC);
    PainelTC->DefinirLookup(lookupTC_);
    PainelTC->AdicionarCampo(tipo("ccptctccod"), EditTipoCob, false, 0);
    PainelTC->AdicionarCampo(tipo("tcdes"), EditTipoCobDes, false, 1);
    PainelTC->AdicionarCampo(tipo("ccptcseq"), EditSeqTC, false, 2);
    PainelTC->AntesConfirmar = [this] { PainelTCAntesConfirmar(); };

    TQuery *terminais = dm_->QueryPDVi;
    auto terminal = [terminais](const char *coluna) -> TField & {
        return terminais->FieldByName(QLatin1String(coluna));
    };
    PainelPDV = TPainelGRID::Create(GridPDV);
    PainelPDV->AdicionarCampo(terminal("pdvnum"), EditPdvNum, false, 0);
    PainelPDV->AdicionarCampo(terminal("pdvdes"), EditPdvDes, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvcxcod"), EditPdvCx, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvclipadrao"), EditPdvCli, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvip"), EditPdvIP, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvdb"), EditPdvDB, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvporta"), EditPdvPorta, false, 1);
    PainelPDV->AdicionarCampo(terminal("pdvusu"), EditPdvUsu, false, 1);
    // The password goes only through its masked box; the grid has no column for it.
    PainelPDV->AdicionarCampo(terminal("pdvpass"), EditPdvPass, false, 2);
}

// A code left unresolved (its listing given up) would be saved against no collection type and
// make the whole save fail: it is refused here, and the description written with the row is
// the one of the type.
void TFormConf::PainelTCAntesConfirmar()
{
    const QString codigo = EditTipoCob->Text().trimmed();
    int numero = 0;
    std::unique_ptr<TQuery> tipo;
    if (TryStrToInt(codigo, numero))
        tipo = AbreConsultaSQL(SqlTipoCobranca, Variant(numero));
    if (!tipo || tipo->IsEmpty())
        throw TExcecaoDataSet(QStringLiteral("Tipo de cobrança não encontrado: ") + codigo, false,
                              &dm_->QConfCliPadraoTC->FieldByName(QStringLiteral("ccptctccod")));
    EditTipoCobDes->SetText(tipo->Fields(0).AsString());
}

void RegistrarTelaConf()
{
    RegistraTela(QStringLiteral("formconf"), FormConf);
}
