/*
 * Edits one freight bill, of entry or, with Saida set, of exit, together with its invoices and
 * instalments. QCFrete holds the bill; scrolling it reloads QCFpg and QueryNF, the descriptions
 * beside the codes and the rights to edit. Changes to these three queries stay in memory:
 * tbGravarClick gathers them through ConhecimentoEditado, has TServicoCFrete check and store them,
 * then cancels the edit and reopens the query on the stored key. Control names matter throughout,
 * because lookups, tax calculation and error focus find their edits by name. Saida must be set
 * before the form is shown.
 */
#include "transport/freight_bills/FrmCFrete.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"
#include "transport/freight_bills/FormCTEBusca.h"
#include "transport/freight_bills/ServicoCFrete.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>

// Null until the screen is first opened and again once it is destroyed; MostraFrmCFrete relies on
// this to keep a single instance.
QPointer<TFrmCFrete> FrmCFrete;

namespace {

// The columns of a bill: name, type, size, label, page.
struct TColunaCFrete
{
    // Column of cfrete, and also the key under which ConhecimentoEditado hands the value to the
    // service.
    const char *Nome;
    TFieldType Tipo;
    // Length of a text column; 0 for the other types.
    int Tamanho;
    const char *Rotulo;
    // Page of the screen. The constructor builds the edits of page 2 from this table in a loop,
    // while those of pages 0 and 1 are placed by hand.
    int Pagina;
};

// Drives the field definitions, the edits of page 2 and the copy of the bill made for saving, so a
// column added here is also handed to the service. The rows of page 2 appear on the screen in this
// order.
const TColunaCFrete ColunasCFrete[] = {
    {"cfrete_id", ftInteger, 0, "Código", 0},
    {"cfrete_empparcod", ftInteger, 0, "Empresa", 0},
    {"cfrete_tipo", ftString, 1, "Tipo", 0},
    {"cfrete_conhecimento", ftInteger, 0, "Conhecimento", 0},
    {"cfrete_serie", ftString, 5, "Série", 0},
    {"cfrete_subserie", ftString, 5, "Sub-Série", 0},
    {"cfrete_modelo", ftString, 5, "Modelo", 0},
    {"cfrete_chave", ftString, 254, "Chave", 0},
    {"cfrete_demi", ftDate, 0, "Data Emissão", 0},
    {"cfrete_dlan", ftDate, 0, "Data Utilização", 0},
    {"cfrete_situacao", ftString, 1, "Situação", 0},
    {"cfrete_opnfcod", ftInteger, 0, "Operação", 0},
    {"cfrete_frete", ftString, 1, "Frete por Conta", 0},
    {"cfrete_fornecedor_cod", ftInteger, 0, "Transportadora", 0},
    {"cfrete_remetente_cod", ftInteger, 0, "Remetente", 0},
    {"cfrete_destinatario_cod", ftInteger, 0, "Destinatário", 0},
    {"cfrete_cfop", ftString, 10, "CFOP", 1},
    {"cfrete_cst", ftString, 3, "CST", 1},
    {"cfrete_comp_bcicms", ftFloat, 0, "Base de Cálculo", 1},
    {"cfrete_comp_aliqicms", ftFloat, 0, "Alíquota", 1},
    {"cfrete_comp_vicms", ftFloat, 0, "Valor ICMS", 1},
    {"cfrete_comp_isento", ftFloat, 0, "Isento", 1},
    {"cfrete_comp_outros", ftFloat, 0, "Outros", 1},
    {"cfrete_comp_totalserv", ftFloat, 0, "Valor Total", 1},
    {"cfrete_cstpiscofinscod", ftString, 4, "CST PIS/COFINS", 1},
    {"cfrete_vl_bc_pis", ftFloat, 0, "BC PIS", 1},
    {"cfrete_aliq_pis", ftFloat, 0, "Alíq. PIS", 1},
    {"cfrete_vl_pis", ftFloat, 0, "Valor PIS", 1},
    {"cfrete_vl_bc_cofins", ftFloat, 0, "BC COFINS", 1},
    {"cfrete_aliq_cofins", ftFloat, 0, "Alíq. COFINS", 1},
    {"cfrete_vl_cofins", ftFloat, 0, "Valor COFINS", 1},
    {"cfrete_consignatario_des", ftString, 80, "Consignatário", 2},
    {"cfrete_consignatario_end", ftString, 80, "Endereço", 2},
    {"cfrete_consignatario_cid", ftString, 80, "Cidade", 2},
    {"cfrete_consignatario_uf", ftString, 2, "UF", 2},
    {"cfrete_consignatario_cep", ftString, 10, "CEP", 2},
    {"cfrete_consignatario_inscr", ftString, 20, "Inscrição", 2},
    {"cfrete_consignatario_cnpjcpf", ftString, 20, "CNPJ/CPF", 2},
    {"cfrete_redespacho", ftString, 80, "Redespacho", 2},
    {"cfrete_redespacho_end", ftString, 80, "Endereço Redespacho", 2},
    {"cfrete_redespacho_cid", ftString, 40, "Cidade Redespacho", 2},
    {"cfrete_redespacho_cep", ftString, 10, "CEP Redespacho", 2},
    {"cfrete_redespacho_uf", ftString, 2, "UF Redespacho", 2},
    {"cfrete_veimarca", ftString, 40, "Marca", 2},
    {"cfrete_veiplaca", ftString, 8, "Placa", 2},
    {"cfrete_veilocal", ftString, 40, "Local", 2},
    {"cfrete_veiuf", ftString, 2, "UF Veículo", 2},
    {"cfrete_peso", ftFloat, 0, "Peso", 2},
    {"cfrete_pesoaferido", ftFloat, 0, "Peso Aferido", 2},
    {"cfrete_cubagem", ftString, 80, "Cubagem", 2},
    {"cfrete_valornotas", ftFloat, 0, "Valor Total NFs", 2},
    {"cfrete_volumes", ftFloat, 0, "Volumes", 2},
    {"cfrete_especie", ftString, 10, "Espécie", 2},
    {"cfrete_idetiqueta", ftString, 80, "Id. Etiqueta", 2},
    {"cfrete_previagem", ftString, 80, "Pré-Viagem", 2},
    {"cfrete_dt_agendamento", ftDate, 0, "Agendamento", 2},
    {"cfrete_usuario", ftString, 80, "Usuário", 2},
    {"cfrete_frota", ftString, 80, "Frota", 2},
    {"cfrete_rota", ftString, 80, "Rota", 2},
    {"cfrete_formulario", ftString, 40, "Formulário", 2},
    {"cfrete_obs", ftString, 254, "Observação", 2},
    {"cfrete_comp_peso", ftFloat, 0, "Frete Peso", 2},
    {"cfrete_comp_tas", ftFloat, 0, "TAS", 2},
    {"cfrete_comp_gris", ftFloat, 0, "GRIS", 2},
    {"cfrete_comp_fvalor", ftFloat, 0, "Frete Valor", 2},
    {"cfrete_comp_cat", ftFloat, 0, "CAT", 2},
    {"cfrete_comp_desp", ftFloat, 0, "Despacho", 2},
    {"cfrete_comp_itr", ftFloat, 0, "ITR", 2},
    {"cfrete_comp_pedagio", ftFloat, 0, "Pedágio", 2},
    {"cfrete_comp_suframa", ftFloat, 0, "SUFRAMA", 2},
    {"cfrete_comp_subtotal", ftFloat, 0, "Subtotal", 2},
};

// The lookups of the screen by code edit.
enum TLookupCFrete {
    // The kind is stored in a form property named lookup_ plus the edit's name, and RetornaSQL
    // switches on it.
    lkFornecedor,
    lkRemetente,
    lkDestinatario,
    lkOperacao,
    lkCfop,
    lkCst,
    lkCstPisCofins,
    lkTipoCobranca,
    lkNota
};

// A party's data shown beside its code: name, CNPJ/CPF, state registration, street and district
// as one text, city, postal code and state; %1 the municipality.
const char *const ColunasParceiro =
    "pardes as Nome, parcnpjcpf, parierg, cast(coalesce(parrua, '') || ' ' || "
    "coalesce(parbai, '') as varchar(254)) as endereco, mundes, parcep, munufsigla from par "
    "left join mun on muncod = %1 ";

// The labels of a party's data after its name, and the width of each edit.
const struct
{
    // These rows follow the columns of ColunasParceiro after the name, since QCFreteAfterScroll
    // fills the edits by position: the second column, parcnpjcpf, goes to the first row here.
    const char *Rotulo;
    // Completes the name of the edit, as in DesEditFornecedorCnpj.
    const char *Sufixo;
    int Largura;
} DadosParceiro[] = {
    {"CNPJ/CPF", "Cnpj", 140}, {"Insc. Est.", "Ie", 120}, {"Endereço", "Endereco", 260},
    {"Cidade", "Cidade", 160}, {"CEP", "Cep", 80},        {"UF", "Uf", 36}};

// Returns a reference, so it is meant for columns the data set surely has; there is no null to
// test, as there is with FindField.
TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QLatin1String(nome));
}

} // namespace

// The order of the steps matters: fields come before the edits bound to them, the pages before the
// loop that goes through their edits, and plain handler assignments before the EncadeiaEvento
// calls on the same event, since an assignment replaces what was there.
TFrmCFrete::TFrmCFrete(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FrmCFrete"));
    SetCaption(QStringLiteral("CONHECIMENTO DE FRETE - Entrada"));
    resize(980, 620);

    // Selects a single bill by its key; showing another one means changing the parameter and
    // opening again, as the search and the saving do.
    QCFrete = NovaQueryCadastro(this, QStringLiteral("QCFrete"),
                                QStringLiteral("select * from cfrete where cfrete_id = :0"));
    for (const TColunaCFrete &c : ColunasCFrete)
        NovoCampo(QCFrete, c.Nome, c.Tipo, c.Tamanho, QString::fromUtf8(c.Rotulo), c.Pagina);
    Campo(QCFrete, "cfrete_opnfcod").SetRequired(true);
    DsCFrete = ConcluiQueryCadastro(this, QCFrete, UsCFrete, QStringLiteral("UsCFrete"),
                                    QStringLiteral("DsCFrete"));

    QCFpg = new TQuery(&dbvux(), this);
    QCFpg->setObjectName(QStringLiteral("QCFpg"));
    // The left join keeps an instalment whose charge type is not in tc.
    QCFpg->SQL().SetText(QStringLiteral(
        "select cfpg_cfrete_id, cfpgcod, cfpgtccod, tcdes, cfpgv, cfpgdvenc from cfpg left join tc "
        "on tccod = cfpgtccod where cfpg_cfrete_id = :0 order by cfpgcod"));
    // Cached updates keep posted and deleted rows in memory. The form does not apply them:
    // ConhecimentoEditado reads the rows out, and reopening the query drops them.
    QCFpg->SetCachedUpdates(true);
    DsCFpg = new TDataSource(this);
    DsCFpg->SetDataSet(QCFpg);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The > 0 guards against key 0, which QCFreteNewRecord gives to a bill not yet stored: such a
    // bill starts with no invoices.
    QueryNF->SQL().SetText(QStringLiteral(
        "select nfnum, nfserie, nfparcod, pardes, nfcod, nfempparcod from nf join par on parcod = "
        "nfparcod where nfconhecfretecod = :0 and nfconhecfretecod > 0 order by nfnum"));
    QueryNF->SetCachedUpdates(true);
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QueryNF);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("CONHECIMENTO DE FRETE [v23.09.27.01] - ENTRADA");
    configuracao.DicaListagem = QStringLiteral("Listagem de Conhecimentos de Frete");
    configuracao.CampoChave = QStringLiteral("cfrete_id");
    configuracao.TituloListagem = QStringLiteral("Conhecimento de Frete");
    configuracao.SQLListagem = QStringLiteral(
        "select cfrete.*, par.pardes from cfrete left join par on parcod = cfrete_fornecedor_cod "
        "where cfrete_tipo = 'E' order by cfrete_id desc");
    Configura(QCFrete, DsCFrete, configuracao);
    tbGravar->OnClick = {this, &TFrmCFrete::tbGravarClick};
    tbExcluir->OnClick = {this, &TFrmCFrete::tbExcluirClick};
    tbBuscar->OnClick = {this, [this](QObject *) { BuscaCFrete(QCFrete); }};
    // The statement is put together on the click and not here, because Saida is set only after
    // construction.
    tbListagem->OnClick = {this, [this](QObject *) {
                               VisualizaListagem(
                                   DsCFrete, QStringLiteral("Conhecimento de Frete"),
                                   QStringLiteral("select cfrete.*, par.pardes from cfrete left "
                                                  "join par on parcod = cfrete_fornecedor_cod "
                                                  "where 1 = 1 ") +
                                       (Saida ? QStringLiteral(" and cfrete_tipo = 'S' ")
                                              : QStringLiteral(" and cfrete_tipo = 'E' ")) +
                                       QStringLiteral("order by cfrete_id desc"));
                           }};

    QHash<QObject *, int> lookups;
    auto sqlLookup = [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    // A code edit with its list button and description; a party's lookup also shows its data
    // on the next row of the grid.
    auto lookup = [&](QWidget *p, QGridLayout *g, int linha, const QString &rotulo, int tipo,
                      const char *nome, const char *campo, TSpeedButton **botaoSaida = nullptr) {
        TDBEdit *codigo = NovoDBEdit(p, nome, DsCFrete, campo, 0, 80, false);
        TSpeedButton *botao =
            NovoBotaoLista(p, (QByteArray("bb") + nome).constData(), QStringLiteral("Listagem"));
        TEdit *descricao = NovaDescricao(p, (QByteArray("Des") + nome).constData());
        QList<QWidget *> descricoes{descricao};
        // A party takes two grid rows, its code on linha and its data on linha + 1, which is why
        // the three parties below are placed on rows 6, 8 and 10.
        if (tipo == lkFornecedor || tipo == lkRemetente || tipo == lkDestinatario) {
            QList<QWidget *> linhaDados;
            for (const auto &d : DadosParceiro) {
                TEdit *e = NovaDescricao(p, (QByteArray("Des") + nome + d.Sufixo).constData());
                e->setMaximumWidth(d.Largura);
                descricoes << e;
                linhaDados << new TLabel(QString::fromUtf8(d.Rotulo), p) << e;
            }
            g->addLayout(LinhaControles(linhaDados), linha + 1, 1, 1, 3);
        }
        // Kept per code edit so that QCFreteAfterScroll can clear and refill the same edits when
        // another bill is shown.
        descricoes_.insert(codigo, descricoes);
        // The digit filter is off for the three codes that the bill keeps as text: CFOP and the
        // two CSTs.
        TCriadorLookup::CreateComDataSet(codigo, descricoes, botao, QCFrete, sqlLookup)
            ->SetFiltrarNumeros(tipo != lkCfop && tipo != lkCst && tipo != lkCstPisCofins);
        // Marks the edit as a lookup. RetornaSQL reads the kind from this property, and the loop
        // that connects the tax calculation leaves out the edits that have it.
        setProperty((QByteArray("lookup_") + nome).constData(), tipo);
        g->addWidget(new TLabel(rotulo, p), linha, 0);
        g->addLayout(LinhaControles({codigo, botao, descricao}), linha, 1, 1, 3);
        // Only the carrier asks for its button, because AtualizarEdicao has to switch that one by
        // a rule of its own.
        if (botaoSaida)
            *botaoSaida = botao;
        return codigo;
    };
    // A label and its edit take two grid columns, so coluna is 0, 2 or 4. The label text comes
    // from the field, which must therefore be defined already.
    auto edit = [&](QWidget *p, QGridLayout *g, int linha, int coluna, const char *nome,
                    const char *campo) {
        TDBEdit *e = NovoDBEdit(p, nome, DsCFrete, campo, 0, 140);
        g->addWidget(new TLabel(Campo(QCFrete, campo).DisplayLabel(), p), linha, coluna);
        g->addWidget(e, linha, coluna + 1, Qt::AlignLeft);
        return e;
    };

    TabCadastro = CriaPagina(QStringLiteral("Cadastro"));
    TabTributacao = CriaPagina(QStringLiteral("Tributação"));
    TabComposicao = CriaPagina(QStringLiteral("Composição"));
    TabNotas = CriaPagina(QStringLiteral("Notas Fiscais"));
    TabFinanceiro = CriaPagina(QStringLiteral("Financeiro"));
    {
        QWidget *p = TabCadastro;
        auto *g = new QGridLayout(p);
        edit(p, g, 0, 0, "EditDemi", "cfrete_demi");
        EditConhecimento = edit(p, g, 0, 2, "EditConhecimento", "cfrete_conhecimento");
        edit(p, g, 1, 0, "EditDlan", "cfrete_dlan");
        EditSerie = edit(p, g, 1, 2, "EditSerie", "cfrete_serie");
        EditSubSerie = edit(p, g, 2, 0, "EditSubSerie", "cfrete_subserie");
        TDBEdit *situacao = edit(p, g, 2, 2, "EditSituacao", "cfrete_situacao");
        situacao->SetReadOnly(true);
        EditOpnfCod = lookup(p, g, 3, QStringLiteral("Operação"), lkOperacao, "EditOpnfCod",
                             "cfrete_opnfcod");
        // Not bound to a field: the first two characters of an item are the model's code, compared
        // in QCFreteAfterScroll and written in ConhecimentoEditado. A new item must start with its
        // two-digit code as well.
        ComboModelo = new TComboBox(p);
        ComboModelo->setObjectName(QStringLiteral("ComboModelo"));
        for (const char *m : {"57 - CT-e", "08 - Conhecimento Rodoviário",
                              "07 - Nota Fiscal de "
                              "Serviço de Transporte",
                              "67 - CT-e OS"})
            ComboModelo->Items().Add(QString::fromUtf8(m));
        ComboModelo->SetItemIndex(0);
        g->addWidget(new TLabel(QStringLiteral("Modelo"), p), 4, 0);
        g->addWidget(ComboModelo, 4, 1);
        EditChave = NovoDBEdit(p, "EditChave", DsCFrete, "cfrete_chave", 44, 380);
        g->addWidget(new TLabel(QStringLiteral("Chave"), p), 4, 2);
        g->addWidget(EditChave, 4, 3);
        // Captions and stored values pair up by position: CIF stores "0", FOB "1" and Outros "2".
        RadioFrete = NovoDBRadio(
            p, "RadioFrete", QStringLiteral("Frete por Conta"), DsCFrete, "cfrete_frete",
            {QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("Outros")},
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}, 3);
        g->addWidget(RadioFrete, 5, 0, 1, 4);
        EditFornecedor = lookup(p, g, 6, QStringLiteral("Transportadora"), lkFornecedor,
                                "EditFornecedor", "cfrete_fornecedor_cod", &bbFornecedor);
        lookup(p, g, 8, QStringLiteral("Remetente"), lkRemetente, "EditRemetente",
               "cfrete_remetente_cod");
        lookup(p, g, 10, QStringLiteral("Destinatário"), lkDestinatario, "EditDestinatario",
               "cfrete_destinatario_cod");
        g->setColumnStretch(3, 1);
        g->setRowStretch(12, 1);
    }
    {
        QWidget *p = TabTributacao;
        auto *g = new QGridLayout(p);
        lookup(p, g, 0, QStringLiteral("CFOP"), lkCfop, "EditCfop", "cfrete_cfop");
        EditValorTotal = edit(p, g, 1, 0, "EditValorTotal", "cfrete_comp_totalserv");
        TDBEdit *cst = lookup(p, g, 2, QStringLiteral("CST PIS/COFINS"), lkCstPisCofins,
                              "EditCstPisCofins", "cfrete_cstpiscofinscod");
        // Chained and not assigned, so that an exit handler set by the lookup is kept.
        EncadeiaEvento(this, cst->OnExit, [this](QObject *) { CarregarAliquotaCST(); });
        EditBcPis = edit(p, g, 3, 0, "EditBcPis", "cfrete_vl_bc_pis");
        EditAliqPis = edit(p, g, 3, 2, "EditAliqPis", "cfrete_aliq_pis");
        edit(p, g, 4, 0, "EditVlPis", "cfrete_vl_pis");
        edit(p, g, 5, 0, "EditBcCofins", "cfrete_vl_bc_cofins");
        edit(p, g, 5, 2, "EditAliqCofins", "cfrete_aliq_cofins");
        edit(p, g, 6, 0, "EditVlCofins", "cfrete_vl_cofins");
        lookup(p, g, 7, QStringLiteral("CST ICMS"), lkCst, "EditCst", "cfrete_cst");
        edit(p, g, 8, 0, "EditBcIcms", "cfrete_comp_bcicms");
        edit(p, g, 8, 2, "EditAliqIcms", "cfrete_comp_aliqicms");
        edit(p, g, 9, 0, "EditVlIcms", "cfrete_comp_vicms");
        edit(p, g, 10, 0, "EditIsento", "cfrete_comp_isento");
        edit(p, g, 10, 2, "EditOutros", "cfrete_comp_outros");
        g->setColumnStretch(3, 1);
        g->setRowStretch(11, 1);
    }
    {
        QWidget *p = TabComposicao;
        auto *g = new QGridLayout(p);
        int i = 0;
        for (const TColunaCFrete &c : ColunasCFrete) {
            if (c.Pagina != 2)
                continue;
            // Three pairs of label and edit to a row: i = 4 goes to row 1, column 2. mid(7) cuts
            // off the prefix cfrete_, so cfrete_peso gives the name Editpeso.
            edit(p, g, i / 3, (i % 3) * 2,
                 (QByteArray("Edit") + QByteArray(c.Nome).mid(7)).constData(), c.Nome);
            ++i;
        }
        // The spare height goes to the first empty row: the 40 columns of page 2 fill rows 0 to
        // 13, so row 14 stretches.
        g->setRowStretch(i / 3 + 1, 1);
    }
    {
        QWidget *p = TabNotas;
        auto *g = new QGridLayout(p);
        // The invoice panel: leaving it clears what was typed and not included.
        PanelNota = new TPanel(p);
        PanelNota->setObjectName(QStringLiteral("PanelNota"));
        PanelNota->setFrameShape(QFrame::NoFrame);
        EditNFNum = new TEdit(PanelNota);
        EditNFNum->setObjectName(QStringLiteral("EditNFNum"));
        bbNota = NovoBotaoLista(PanelNota, "bbNota", QStringLiteral("Listagem de Notas"));
        EditNFSerie = NovaDescricao(PanelNota, "EditNFSerie");
        EditNFParceiro = NovaDescricao(PanelNota, "EditNFParceiro");
        EditNFParceiroDes = NovaDescricao(PanelNota, "EditNFParceiroDes");
        btnIncluir = new TButton(PanelNota);
        btnIncluir->setObjectName(QStringLiteral("btnIncluir"));
        btnIncluir->SetCaption(QStringLiteral("&Incluir"));
        btnIncluir->OnClick = {this, [this](QObject *) { IncluirNota(); }};
        // Create without a data set, since the number typed here belongs to no field until
        // IncluirNota copies it to the list.
        TCriadorLookup::Create(EditNFNum, {EditNFSerie, EditNFParceiro, EditNFParceiroDes}, bbNota,
                               sqlLookup);
        setProperty("lookup_EditNFNum", int(lkNota));
        EditNFNum->OnExit = {this, [this](QObject *) { VerificarNotaExistente(); }};
        PanelNota->OnExit = {this, [this](QObject *) { LimpaPainelNota(); }};
        QHBoxLayout *linha = LinhaControles(
            {EditNFNum, bbNota, EditNFSerie, EditNFParceiro, EditNFParceiroDes, btnIncluir});
        linha->setContentsMargins(0, 0, 0, 0);
        PanelNota->setLayout(linha);
        g->addWidget(new TLabel(QStringLiteral("Nota"), p), 0, 0);
        g->addWidget(PanelNota, 0, 1);
        DBGridNF = new TDBGrid(p);
        DBGridNF->setObjectName(QStringLiteral("DBGridNF"));
        DBGridNF->SetDataSource(DsNF);
        DBGridNF->SetReadOnly(true);
        // An invoice can be taken out only while the bill is being edited and only after the
        // answer 6. The row leaves the cached list; the database is not touched here.
        DBGridNF->OnDblClick = {this, [this](QObject *) {
                                    if (QCFrete->State() != dsBrowse && !QueryNF->IsEmpty() &&
                                        MostraMensagem(QStringLiteral("Tem certeza que deseja "
                                                                      "retirar essa nota?"),
                                                       MENS_CONFIRMACAO) == 6)
                                        QueryNF->Delete();
                                }};
        g->addWidget(DBGridNF, 1, 0, 1, 2);
        g->setRowStretch(1, 1);
        g->setColumnStretch(1, 1);
    }
    {
        QWidget *p = TabFinanceiro;
        auto *g = new QGridLayout(p);
        auto novo = [p](const char *nome, int largura) {
            auto *e = new TEdit(p);
            e->setObjectName(QLatin1String(nome));
            e->setMaximumWidth(largura);
            return e;
        };
        EditParcela = novo("EditParcela", 60);
        EditTipoCobranca = novo("EditTipoCobranca", 60);
        bbTipoCobranca = NovoBotaoLista(p, "bbTipoCobranca", QStringLiteral("Tipos de Cobrança"));
        EditTipoCobrancaDes = NovaDescricao(p, "EditTipoCobrancaDes");
        TCriadorLookup::Create(EditTipoCobranca, {EditTipoCobrancaDes}, bbTipoCobranca, sqlLookup);
        setProperty("lookup_EditTipoCobranca", int(lkTipoCobranca));
        EditValor = novo("EditValor", 110);
        EditVencimento = new TMaskEdit(p);
        EditVencimento->setObjectName(QStringLiteral("EditVencimento"));
        EditVencimento->setMaximumWidth(110);
        EditVencimento->SetEditMask(QStringLiteral("99/99/9999"));
        TCompCtrl::Cria(EditParcela)->AceitarNumeros();
        TCompCtrl::Cria(EditValor)->AceitarDecimal();
        // Enter in the last edit of the row includes the instalment. The key is set to 0 as used,
        // and FormKeyPress holds back the character that belongs to the same keystroke.
        EditVencimento->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                         if (key == VK_RETURN) {
                                             key = 0;
                                             IncluirParcela();
                                         }
                                     }};
        g->addWidget(new TLabel(QStringLiteral("Parcela"), p), 0, 0);
        g->addWidget(new TLabel(QStringLiteral("Tipo de Cobrança"), p), 0, 1);
        g->addWidget(new TLabel(QStringLiteral("Valor"), p), 0, 2);
        g->addWidget(new TLabel(QStringLiteral("Vencimento"), p), 0, 3);
        g->addWidget(EditParcela, 1, 0);
        g->addLayout(LinhaControles({EditTipoCobranca, bbTipoCobranca, EditTipoCobrancaDes}), 1, 1);
        g->addWidget(EditValor, 1, 2);
        g->addWidget(EditVencimento, 1, 3);
        DBGridParcelas = new TDBGrid(p);
        DBGridParcelas->setObjectName(QStringLiteral("DBGridParcelas"));
        DBGridParcelas->SetDataSource(DsCFpg);
        DBGridParcelas->SetReadOnly(true);
        g->addWidget(DBGridParcelas, 2, 0, 1, 4);
        g->setRowStretch(2, 1);
        g->setColumnStretch(1, 1);
    }
    // The operation decides whether instalments may be typed, so the rights are worked out again
    // when its edit is left.
    EncadeiaEvento(this, EditOpnfCod->OnExit, [this](QObject *) { AtualizarEdicao(); });
    // Remembered so that EditParcelaExit can tell a changed number from one the user only passed
    // through.
    EditParcela->OnEnter = {this, [this](QObject *) { parcelaEntrada_ = EditParcela->Text(); }};
    EditParcela->OnExit = {this, [this](QObject *) { EditParcelaExit(); }};
    DBGridParcelas->OnDblClick = {this, [this](QObject *) {
                                      if (QCFpg->IsEmpty() || !EditParcela->isEnabled())
                                          return;
                                      // Cleared so that the number set next counts as changed;
                                      // otherwise a double click on the instalment whose number
                                      // was already there would do nothing.
                                      parcelaEntrada_.clear();
                                      EditParcela->SetText(Campo(QCFpg, "cfpgcod").AsString());
                                      EditParcelaExit();
                                  }};
    // Entering a data edit computes the derived taxes.
    for (TDBEdit *e : findChildren<TDBEdit *>())
        if (!property((QByteArray("lookup_") + e->objectName().toLatin1()).constData()).isValid())
            EncadeiaEvento(this, e->OnEnter, [this, e](QObject *) { CalculaTributos(e); });

    // The toolbar and the status bar follow the bill's state and the rights; the code bar the
    // bill shown. The bill is never posted: "Gravar" stores it through the service.
    DsCFrete->OnStateChange = {this, [this](QObject *) { AtualizaToolbar(); }};
    QCFrete->AfterScroll = {this, [this](TDataSet &d) { MostraCodigoPainel(this, &d); }};
    // Cancelling the insertion of a bill can leave the query empty, and then there is no code to
    // show.
    QCFrete->AfterCancel = {this, [this](TDataSet &d) {
                                AtualizaToolbar();
                                if (d.Active() && !d.IsEmpty())
                                    MostraCodigoPainel(this, &d);
                            }};
    // A PIS rate the CST fixes is passed over.
    EncadeiaEvento(this, EditAliqPis->OnEnter, [this](QObject *) {
        // The edit is passed over only during an insertion or edition; while browsing, the focus
        // may rest on it.
        if (aliquotaPisFixa_ && (QCFrete->State() == dsInsert || QCFrete->State() == dsEdit))
            SelectNext(EditAliqPis, true, true);
    });
    // Chained after the plain assignments above, so that both handlers of AfterScroll and of
    // OnStateChange run.
    EncadeiaEvento(this, QCFrete->OnNewRecord, [this](TDataSet &d) { QCFreteNewRecord(d); });
    EncadeiaEvento(this, QCFrete->AfterScroll, [this](TDataSet &d) { QCFreteAfterScroll(d); });
    EncadeiaEvento(this, DsCFrete->OnStateChange, [this](QObject *s) { DsCFreteStateChange(s); });
}

TFrmCFrete::~TFrmCFrete() = default;

// The captions are set here because Saida is not known yet in the constructor, where Configura
// receives the entry title; for an exit bill that title is replaced now.
void TFrmCFrete::FormShow(QObject *sender)
{
    TFormTabelaSimples::FormShow(sender);
    if (PanelTitulo)
        PanelTitulo->SetCaption(
            Saida ? QStringLiteral("CONHECIMENTO DE FRETE [v23.06.30.01] - SAÍDA")
                  : QStringLiteral("CONHECIMENTO DE FRETE [v23.09.27.01] - ENTRADA"));
    SetCaption(Saida ? QStringLiteral("CONHECIMENTO DE FRETE - Saída")
                     : QStringLiteral("CONHECIMENTO DE FRETE - Entrada"));
    paginas_->SetActivePageIndex(0);
}

// Gives a new bill the session's company and the key 0, which stands for a bill without a stored
// key.
void TFrmCFrete::QCFreteNewRecord(TDataSet &dataSet)
{
    Campo(&dataSet, "cfrete_empparcod").SetAsInteger(Sessao.CodigoEmpresa);
    Campo(&dataSet, "cfrete_id").SetAsInteger(0);
}

// Brings everything beside the bill into line with the record shown: instalments, invoices,
// descriptions, model and rights. Reopening the two detail queries also throws away cached rows
// that were not saved.
void TFrmCFrete::QCFreteAfterScroll(TDataSet &dataSet)
{
    const Variant id = Campo(&dataSet, "cfrete_id").Value();
    for (TQuery *q : {QCFpg, QueryNF}) {
        q->Close();
        // A null key becomes 0, so the parameter always has a value to compare with.
        q->Params()[0].SetValue(id.IsNull() ? Variant(0) : id);
        q->Open();
    }
    // Set after the opening, when the result's fields exist, and therefore repeated for each bill.
    const struct
    {
        TQuery *Query;
        const char *Campo;
        const char *Rotulo;
    } rotulos[] = {{QCFpg, "cfpgcod", "Parcela"}, {QCFpg, "cfpgtccod", "Tipo Cob."},
                   {QCFpg, "tcdes", "Descrição"}, {QCFpg, "cfpgv", "Valor"},
                   {QCFpg, "cfpgdvenc", "Venc."}, {QueryNF, "nfnum", "Número"},
                   {QueryNF, "nfserie", "Série"}, {QueryNF, "nfparcod", "Parceiro"},
                   {QueryNF, "pardes", "Nome"}};
    for (const auto &r : rotulos)
        Campo(r.Query, r.Campo).SetDisplayLabel(QString::fromUtf8(r.Rotulo));
    for (const char *oculto : {"cfpg_cfrete_id"})
        Campo(QCFpg, oculto).SetVisible(false);
    // Hidden but needed: nfcod is the value that ConhecimentoEditado collects for saving.
    for (const char *oculto : {"nfcod", "nfempparcod"})
        Campo(QueryNF, oculto).SetVisible(false);
    // The descriptions of the shown bill's codes, by their kind-1 statements.
    for (TDBEdit *codigo : findChildren<TDBEdit *>()) {
        // Code and description are paired by name: EditCfop goes with DesEditCfop. An edit without
        // such a partner, or without a lookup property, is not a lookup and is passed over.
        const QString nome = codigo->objectName();
        auto *descricao = findChild<TEdit *>(QStringLiteral("Des") + nome);
        if (!descricao ||
            !property((QByteArray("lookup_") + nome.toLatin1()).constData()).isValid())
            continue;
        // All the edits of a party, or just the one description when the map has no entry. They
        // are cleared first, so a code that is not found leaves no text of the bill shown before.
        const QList<QWidget *> descricoes = descricoes_.value(codigo, {descricao});
        for (QWidget *d : descricoes)
            DefineTextoControle(d, QString());
        // An edit without a field counts as null, and its descriptions stay empty.
        Variant valor = codigo->Field() ? codigo->Field()->Value() : Variant::Null();
        // The bill keeps the CFOP as text, but the lookup binds a number: "5353" becomes 5353,
        // while "5.353" does not convert.
        if (nome == QLatin1String("EditCfop") && !valor.IsNull())
            valor = Variant(valor.AsString().toInt()); // 0 when not numeric
        QString sql;
        RetornaSQL(codigo, 1, sql);
        if (sql.isEmpty() || valor.IsNull() || valor.AsString().isEmpty())
            continue;
        // One query per filled code, run again for each bill shown.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, valor);
        // Column and edit are matched by position, stopping at the shorter side. For a party both
        // sides have seven: the name and the six entries of DadosParceiro.
        for (int i = 0; !q->Eof() && i < descricoes.size() && i < q->FieldCount(); ++i)
            DefineTextoControle(descricoes.at(i), q->Fields(i).AsString());
    }
    // Compared on the first two characters only, so a stored 57 selects "57 - CT-e".
    const QString modelo = Campo(&dataSet, "cfrete_modelo").AsString();
    for (int i = 0; i < ComboModelo->Items().Count(); ++i)
        if (!modelo.isEmpty() && ComboModelo->Items()[i].left(2) == modelo.left(2)) {
            ComboModelo->SetItemIndex(i);
            break;
        }
    // The rights depend on this bill's operation and accounts, so they are renewed for each bill
    // shown.
    AtualizarEdicao();
}

// Opens or locks the controls that are not tied to a field as the bill enters or leaves edition.
void TFrmCFrete::DsCFreteStateChange(QObject *)
{
    const bool editando = QCFrete->State() == dsInsert || QCFrete->State() == dsEdit;
    // The prefix bb is what marks a list button here, so one named otherwise would not be
    // switched. bbFornecedor and bbTipoCobranca are enabled along with the rest and then narrowed
    // by AtualizarEdicao, which must therefore run last.
    for (TSpeedButton *b : findChildren<TSpeedButton *>())
        if (b->objectName().startsWith(QLatin1String("bb")))
            b->SetEnabled(editando);
    EditNFNum->SetEnabled(editando);
    btnIncluir->SetEnabled(editando);
    ComboModelo->SetEnabled(editando);
    AtualizarEdicao();
}

// Gives the statement for a lookup of the screen, chosen by the kind stored under the sender's
// name. With tipo 1 it returns the descriptions of one exact code; any other tipo gives the list,
// with the typed code as first column, filtered by the pattern in :0. A sender without a stored
// kind leaves sql as it was. The statements are joined from pieces of text, so a blank has to
// stand at each joint.
void TFrmCFrete::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    const QVariant v =
        property((QByteArray("lookup_") + sender->objectName().toLatin1()).constData());
    if (!v.isValid())
        return;
    // Its %1 is still open; the branch for the parties fills in the column that gives the city.
    const QString parceiro = QString::fromLatin1(ColunasParceiro);
    // A CFOP belongs to one direction, while a PIS/COFINS CST marked 'A' is accepted for entry and
    // exit alike.
    const QString natureza = Saida ? QStringLiteral("'S'") : QStringLiteral("'E'");
    const QString naturezas = Saida ? QStringLiteral("('S','A')") : QStringLiteral("('E','A')");
    switch (v.toInt()) {
    case lkFornecedor:
    case lkRemetente:
    case lkDestinatario: {
        // The carrier is a supplier; a client sender or recipient shows its delivery city.
        const QString colunas =
            v.toInt() == lkFornecedor
                ? parceiro.arg(QStringLiteral("parmuncod")) +
                      QStringLiteral("join forn on forparcod = parcod ")
                : parceiro.arg(QStringLiteral("coalesce((select climuncodent from cli where "
                                              "cliparcod = parcod), parmuncod)"));
        // Both kinds share the party's columns; the list only puts the code ahead of them.
        sql = tipo == 1 ? QStringLiteral("select ") + colunas + QStringLiteral("where parcod = :0")
                        : QStringLiteral("select parcod as Código, ") + colunas +
                              QStringLiteral("where pardes like :0 order by pardes");
        break;
    }
    case lkOperacao:
        // Only operations of type 'CT' are accepted, so the code of another type finds no
        // description.
        sql = tipo == 1 ? QStringLiteral("select opnfdes from opnf where opnfcod=:0 and "
                                         "opnftopnfcod = 'CT' ")
                        : QStringLiteral("select opnfcod as Código, opnfdes as Descrição from opnf "
                                         "where opnftopnfcod = 'CT' and opnfdes like :0 order by "
                                         "opnfdes");
        break;
    case lkCfop:
        sql = tipo == 1
                  ? QStringLiteral("select cfopdes from cfop where cfopcod = :0 and cfopnat = ") +
                        natureza
                  : QStringLiteral("select cfopcod as Código, cfopdes as Descrição, cfopnat, "
                                   "cfoporigem from cfop where cfopnat = ") +
                        natureza + QStringLiteral(" and cfopdes like :0 order by cfopcod");
        break;
    case lkCst:
        sql = tipo == 1 ? QStringLiteral("select csttributacao from cst where cstcod=:0")
                        : QStringLiteral("select cstcod, csttributacao, cstorigem from cst where "
                                         "cstorigem like :0 order by csttributacao");
        break;
    case lkCstPisCofins:
        // Limits the CSTs to the tax regime of the session's company: emp is joined through the
        // regime, %1 picks the company and %2 is the list of directions.
        sql = QStringLiteral("from cstpiscofins join regtrib on regtribcod = "
                             "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and "
                             "empparcod = %1 where cstpiscofins_nat in %2 ")
                  .arg(Sessao.CodigoEmpresa)
                  .arg(naturezas);
        // Both kinds wrap the same middle part, so the regime and direction rules hold for a typed
        // code as well as for the list.
        sql = tipo == 1 ? QStringLiteral("select cstpiscofins_descricao ") + sql +
                              QStringLiteral("and cstpiscofinscod = :0")
                        : QStringLiteral("select cstpiscofinscod as Código, cstpiscofins_descricao "
                                         "as Descrição ") +
                              sql +
                              QStringLiteral("and cstpiscofins_descricao like :0 order by "
                                             "cstpiscofins_descricao");
        break;
    case lkTipoCobranca:
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod=:0")
                        : QStringLiteral("select tccod,tcdes from tc where cast(tcdes as "
                                         "varchar(254)) like :0 order by tcdes");
        break;
    case lkNota: {
        // An invoice is free when no bill holds it, its status is not 'EX' and it belongs to the
        // session's company. IncluirNota repeats these conditions, so a change here has to be made
        // there too.
        const QString livres =
            QStringLiteral("from nf join opnf on opnfcod = nfopnfcod join par on parcod = "
                           "nfparcod where nfconhecfretecod is null and nfsta <> 'EX' and "
                           "nfempparcod = %1 ")
                .arg(Sessao.CodigoEmpresa);
        // The first three columns come in the order of the edits beside the number: series,
        // partner and partner's name. In the list the number is cast to text so that like can
        // match a part of it.
        sql = tipo == 1 ? QStringLiteral("select nfserie, nfparcod, pardes, nfcod ") + livres +
                              QStringLiteral("and nfnum = :0")
                        : QStringLiteral("select nfnum as Nota, nfserie as Serie, nfparcod as "
                                         "Cliente, pardes as Razao, nfcod as Codigo ") +
                              livres +
                              QStringLiteral("and cast(nfnum as varchar(20)) like :0 Order by "
                                             "nfnum desc");
        break;
    }
    default:
        break;
    }
}

// Applies the PIS rate of the chosen CST under the company's tax regime and decides whether the
// user may type over it. It runs each time the CST edit is left.
void TFrmCFrete::CarregarAliquotaCST()
{
    // The coalesce turns an unset flag into an empty text, which is not 'S' and therefore counts
    // as a fixed rate.
    const std::optional<Variant> linha = RetornaLinhaSQL(
        QStringLiteral("select cstpiscofins_aliq_pis, coalesce(cstpiscofins_aliq_editavel, '') "
                       "from cstpiscofins join emp on empregtribcod = cstpiscofins_regtribcod "
                       "where cstpiscofinscod = :0 and empparcod = :1"),
        VarArrayOf(
            {Campo(QCFrete, "cfrete_cstpiscofinscod").Value(), Variant(Sessao.CodigoEmpresa)}));
    // While browsing, neither the rate nor the flag changes, since writing to a field needs an
    // edition in progress.
    if (QCFrete->State() == dsBrowse)
        return;
    // A CST the company's regime does not list fixes nothing: the rate is typed.
    if (linha)
        Campo(QCFrete, "cfrete_aliq_pis").SetValue((*linha)[0]);
    // Kept in a member because the OnEnter handler of EditAliqPis reads it later to pass over the
    // edit.
    aliquotaPisFixa_ = linha && (*linha)[1].AsString() != QLatin1String("S");
    EditAliqPis->SetReadOnly(aliquotaPisFixa_);
    // The focus may already be on the rate, too late for its OnEnter handler, so it is moved on
    // from here.
    if (aliquotaPisFixa_ && EditAliqPis->Focused())
        SelectNext(EditAliqPis, true, true);
}

void TFrmCFrete::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter on the due date has already included the instalment in the key-down handler; passing
    // it on would let the base form act on the same keystroke.
    if (key == QChar(13) && ActiveControl() == EditVencimento)
        return;
    TFormTabelaSimples::FormKeyPress(sender, key);
}

// Asks the service whether the bill's accounts are still open. They are identified by company,
// number, series and carrier, not by the bill's key. With no bill loaded the answer is true, so
// nothing is locked for want of a record.
bool TFrmCFrete::FinanceiroEmAberto()
{
    if (!QCFrete->Active() || QCFrete->IsEmpty())
        return true;
    return TServicoCFrete::FinanceiroEmAberto(
        Sessao.CodigoEmpresa, Campo(QCFrete, "cfrete_conhecimento").Value(),
        Campo(QCFrete, "cfrete_serie").Value(), Campo(QCFrete, "cfrete_fornecedor_cod").Value());
}

// Works out which edits are open from three things: the state of the query, the bill's operation
// and its accounts. It runs after a scroll, after a change of state and when the operation is
// left.
void TFrmCFrete::AtualizarEdicao()
{
    if (!QCFrete->Active())
        return;
    // Reloaded at each call because the operation may have changed in the edit since the last one.
    CarregaOpnf(Campo(QCFrete, "cfrete_opnfcod").AsInteger(), OpnfAtual);
    const bool editando = QCFrete->State() == dsInsert || QCFrete->State() == dsEdit;
    const bool aberto = FinanceiroEmAberto();
    // All three conditions are needed: a bill being edited with open accounts still keeps the
    // instalment edits disabled when its operation has no GeraConta.
    const bool parcelas = aberto && OpnfAtual.GeraConta && editando;
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{EditParcela, EditTipoCobranca,
                                                               EditValor, EditVencimento}) {
        e->SetEnabled(parcelas);
        e->SetColor(parcelas ? clWindow : clBtnFace);
    }
    bbTipoCobranca->SetEnabled(parcelas);
    // This group does not depend on GeraConta. Number, series and carrier are what
    // FinanceiroEmAberto identifies the accounts by, so they are frozen once these are no longer
    // open, along with the sub-series and the total value.
    const bool numerados = aberto && editando;
    for (TDBEdit *e : {EditConhecimento, EditSerie, EditSubSerie, EditFornecedor, EditValorTotal})
        e->SetReadOnly(!numerados);
    bbFornecedor->SetEnabled(numerados);
}

// Recomputes one tax value, chosen by the edit just entered: COFINS for EditVlCofins, ICMS for
// EditVlIcms and PIS for any other, null included. The result replaces what the field held.
void TFrmCFrete::CalculaTributos(QObject *editado)
{
    if (QCFrete->State() != dsInsert && QCFrete->State() != dsEdit)
        return;
    const auto valor = [this](const char *c) { return Campo(QCFrete, c).AsFloat(); };
    const QString nome = editado ? editado->objectName() : QString();
    // Each value is base times percentage, rounded to two decimals: a PIS base of 1234.56 at 1.65
    // % gives 20.37024, stored as 20.37.
    if (nome == QLatin1String("EditVlCofins"))
        Campo(QCFrete, "cfrete_vl_cofins")
            .SetAsFloat(
                RoundTo(valor("cfrete_aliq_cofins") * valor("cfrete_vl_bc_cofins") / 100, -2));
    else if (nome == QLatin1String("EditVlIcms"))
        Campo(QCFrete, "cfrete_comp_vicms")
            .SetAsFloat(
                RoundTo(valor("cfrete_comp_aliqicms") / 100 * valor("cfrete_comp_bcicms"), -2));
    else
        Campo(QCFrete, "cfrete_vl_pis")
            .SetAsFloat(RoundTo(valor("cfrete_aliq_pis") * valor("cfrete_vl_bc_pis") / 100, -2));
}

// Looks for the typed invoice among those already listed and, if it is there, asks what to do. An
// invoice that is not in the list is left for IncluirNota to check against the database.
void TFrmCFrete::VerificarNotaExistente()
{
    if (EditNFNum->Text().trimmed().isEmpty() || !QueryNF->Active())
        return;
    // Series and partner are compared as well, since two partners may issue invoices with the same
    // number.
    if (!QueryNF->Locate(
            QStringLiteral("nfnum;nfserie;nfparcod"),
            VarArrayOf({Variant(EditNFNum->Text().toInt()), Variant(EditNFSerie->Text()),
                        Variant(EditNFParceiro->Text().toInt())})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // The three compared values already match, so only the name is filled in; the panel stays
    // filled, with the focus on the number.
    if (resposta == QLatin1String("mrAlterar")) {
        EditNFParceiroDes->SetText(Campo(QueryNF, "pardes").AsString());
        EditNFNum->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        QueryNF->Delete();
    // Reached after a deletion and after any other answer: what was typed is dropped.
    LimpaPainelNota();
}

void TFrmCFrete::LimpaPainelNota()
{
    for (TEdit *e : {EditNFNum, EditNFSerie, EditNFParceiro, EditNFParceiroDes})
        e->Clear();
}

// Adds the typed invoice to the cached list. The required texts are checked in the order of the
// edits, stopping at the first empty one; then the database has to confirm that the invoice is
// free for this company.
void TFrmCFrete::IncluirNota()
{
    const auto exige = [](TEdit *e, const char *texto) {
        if (e->Text().trimmed().isEmpty()) {
            MostraMensagem(QString::fromUtf8(texto), MENS_ADVERTENCIA);
            e->SetFocus();
            return false;
        }
        return true;
    };
    if (!exige(EditNFNum, "Informe o Número da Nota.") || !exige(EditNFSerie, "Informe a Série.") ||
        !exige(EditNFParceiro, "Informe o Parceiro."))
        return;
    // The panel has no edit for nfcod, so it is looked up here from number, series and partner. An
    // invoice that the database already links to a bill is not returned.
    const std::optional<Variant> nfcod = RetornaLinhaSQL(
        QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie = :1 and nfparcod = :2 "
                       "and nfempparcod = :3 and nfsta <> 'EX' and nfconhecfretecod is null"),
        VarArrayOf({Variant(EditNFNum->Text().toInt()), Variant(EditNFSerie->Text()),
                    Variant(EditNFParceiro->Text().toInt()), Variant(Sessao.CodigoEmpresa)}));
    if (!nfcod) {
        MostraMensagem(
            QStringLiteral("Nota Fiscal não disponível para este Conhecimento de Frete."),
            MENS_ADVERTENCIA);
        return;
    }
    // Including an invoice that is already listed rewrites its row instead of adding a second one,
    // so nfcod is not repeated in the list.
    if (QueryNF->Locate(QStringLiteral("nfcod"), *nfcod))
        QueryNF->Edit();
    else
        QueryNF->Append();
    // Of these values only nfcod is collected for saving; the others serve the grid and the
    // duplicate check.
    Campo(QueryNF, "nfcod").SetValue(*nfcod);
    Campo(QueryNF, "nfnum").SetAsInteger(EditNFNum->Text().toInt());
    Campo(QueryNF, "nfserie").SetAsString(EditNFSerie->Text());
    Campo(QueryNF, "nfparcod").SetAsInteger(EditNFParceiro->Text().toInt());
    Campo(QueryNF, "pardes").SetAsString(EditNFParceiroDes->Text());
    Campo(QueryNF, "nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    QueryNF->Post();
    LimpaPainelNota();
    EditNFNum->SetFocus();
}

// Checks number, charge type and value in that order and stops at the first that fails, with a
// message and the focus on its edit. Text that is not a number reads as 0, so empty, invalid, zero
// and negative entries are all refused by the one comparison. The due date is not among the rules.
bool TFrmCFrete::ValidarParcela()
{
    const struct
    {
        TEdit *Edit;
        const char *Texto;
    } regras[] = {{EditParcela, "Informe a Parcela."},
                  {EditTipoCobranca, "Informe o Tipo de Cobrança."},
                  {EditValor, "Informe o Valor."}};
    for (const auto &r : regras)
        if (StrToFloatDef(r.Edit->Text(), 0) <= 0) {
            MostraMensagem(QString::fromUtf8(r.Texto), MENS_ADVERTENCIA);
            r.Edit->SetFocus();
            return false;
        }
    return true;
}

// Writes the edits to the cached instalments; a number that is already listed is overwritten, so
// each number stays single. ValidarParcela must have passed before, as it refuses the values that
// would be stored as 0 here.
void TFrmCFrete::GravarParcela()
{
    const int codigo = EditParcela->Text().toInt();
    if (QCFpg->Locate(QStringLiteral("cfpgcod"), Variant(codigo)))
        QCFpg->Edit();
    else
        QCFpg->Append();
    // The bill's key is not needed in these rows: ConhecimentoEditado does not read it.
    Campo(QCFpg, "cfpg_cfrete_id").SetAsInteger(0);
    Campo(QCFpg, "cfpgcod").SetAsInteger(codigo);
    Campo(QCFpg, "cfpgv").SetAsFloat(StrToFloatDef(EditValor->Text(), 0));
    Campo(QCFpg, "tcdes").SetAsString(EditTipoCobrancaDes->Text());
    // An incomplete or impossible date, such as the 31st of February, gives an invalid QDate and
    // is stored as null.
    const QDate vencimento =
        QDate::fromString(EditVencimento->Text(), QStringLiteral("dd/MM/yyyy"));
    Campo(QCFpg, "cfpgdvenc")
        .SetValue(vencimento.isValid() ? Variant(vencimento) : Variant::Null());
    Campo(QCFpg, "cfpgtccod").SetAsInteger(EditTipoCobranca->Text().toInt());
    QCFpg->Post();
}

// When the number was changed to that of a listed instalment, asks whether to alter it, delete it
// or drop what was typed. A number that is not listed is taken as a new instalment, and nothing
// happens.
void TFrmCFrete::EditParcelaExit()
{
    // Makes 01 and 1 compare as equal. A lone 0 becomes empty and is treated as no number at all.
    const auto semZeros = [](QString t) {
        t = t.trimmed();
        while (t.startsWith(u'0'))
            t.remove(0, 1);
        return t;
    };
    const QString numero = semZeros(EditParcela->Text());
    if (numero.isEmpty() || numero == semZeros(parcelaEntrada_) ||
        !QCFpg->Locate(QStringLiteral("cfpgcod"), Variant(numero.toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // The row is only copied to the edits; the list changes when IncluirParcela writes them back
    // under the same number.
    if (resposta == QLatin1String("mrAlterar")) {
        EditTipoCobranca->SetText(Campo(QCFpg, "cfpgtccod").AsString());
        EditTipoCobrancaDes->SetText(Campo(QCFpg, "tcdes").AsString());
        EditValor->SetText(Campo(QCFpg, "cfpgv").AsString());
        EditVencimento->SetText(
            Campo(QCFpg, "cfpgdvenc").AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    // The deletion affects the cached row. Then, as for any other answer, the edits are emptied.
    if (resposta == QLatin1String("mrExcluir"))
        QCFpg->Delete();
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{
             EditParcela, EditTipoCobranca, EditTipoCobrancaDes, EditValor, EditVencimento})
        e->Clear();
}

// When a rule fails the edits keep their text so that it can be corrected; after an inclusion they
// are emptied and the focus returns to the number, ready for the next instalment.
void TFrmCFrete::IncluirParcela()
{
    if (!ValidarParcela())
        return;
    GravarParcela();
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{
             EditParcela, EditTipoCobranca, EditTipoCobrancaDes, EditValor, EditVencimento})
        e->Clear();
    EditParcela->SetFocus();
}

// Collects the bill, its instalments and its invoices into one object for the service. QCFrete has
// to be in insertion or edition, because the model and the type are first written to it.
TConhecimentoFrete TFrmCFrete::ConhecimentoEditado()
{
    TConhecimentoFrete c;
    // Model and type have no bound control, so they are written to the record before the loop
    // below copies it column by column. left(2) takes 57 from "57 - CT-e".
    Campo(QCFrete, "cfrete_modelo").SetAsString(ComboModelo->Text().left(2));
    Campo(QCFrete, "cfrete_tipo").SetAsString(Saida ? QStringLiteral("S") : QStringLiteral("E"));
    for (const TColunaCFrete &coluna : ColunasCFrete)
        c.Define(QLatin1String(coluna.Nome), Campo(QCFrete, coluna.Nome).Value());
    // Walks the cached rows, so instalments included, altered or removed on the screen are taken
    // as they stand. The loop leaves the cursor at the end of the list, and the one over the
    // invoices does the same.
    for (QCFpg->First(); !QCFpg->Eof(); QCFpg->Next())
        c.Parcelas << TParcelaCFrete{
            Campo(QCFpg, "cfpgcod").AsInteger(), Campo(QCFpg, "cfpgv").AsFloat(),
            Campo(QCFpg, "cfpgdvenc").AsDateTime().date(), Campo(QCFpg, "cfpgtccod").AsInteger()};
    for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next())
        c.Notas << Campo(QueryNF, "nfcod").AsInteger();
    return c;
}

// Saves the bill: checks the code still in the focused edit, collects the data, has the service
// judge and store it, then shows the stored bill. A refusal returns with the edition still open,
// so nothing typed is lost.
void TFrmCFrete::tbGravarClick(QObject *)
{
    if (QCFrete->State() != dsInsert && QCFrete->State() != dsEdit)
        return;
    // The focused edit has not been left yet, so its code may still be unchecked; it is tested
    // with the same statements the lookups use.
    try {
        ValidaCodigoExistente(focusWidget(), [this](QObject *s, int tipo, QString &sql) {
            RetornaSQL(s, tipo, sql);
        });
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    TConhecimentoFrete c = ConhecimentoEditado();
    // Reloaded from the record so that GeraConta belongs to the operation being saved.
    CarregaOpnf(Campo(QCFrete, "cfrete_opnfcod").AsInteger(), OpnfAtual);
    // An empty result means that the bill is accepted.
    if (const auto recusa = TServicoCFrete::Verificar(c, OpnfAtual.GeraConta)) {
        if (recusa->Tributos) {
            // The tax values' page, then each value's edit must be filled, in their order.
            paginas_->SetActivePageIndex(recusa->Pagina);
            try {
                // EditPreenchido raises TExcecaoEdit at an edit left empty, which ends the saving
                // with that edit's own message. When all are filled, the general refusal below is
                // shown. The edits are found by name, and a name without a control is skipped.
                for (const TValorTributarioCFrete &t : TServicoCFrete::ValoresTributarios())
                    if (auto *e = findChild<TCustomEdit *>(QLatin1String(t.Controle)))
                        Validar::EditPreenchido(e, QString::fromUtf8(t.Texto));
            } catch (const TExcecaoEdit &e) {
                MostraExcecaoEdit(e);
                return;
            }
        }
        // A negative page means that the refusal belongs to no page, and the current one stays.
        // The page is changed before the focus, since a control on a hidden page cannot take it.
        if (recusa->Pagina >= 0)
            paginas_->SetActivePageIndex(recusa->Pagina);
        MostraMensagem(recusa->Texto, MENS_ADVERTENCIA);
        if (!recusa->Foco.isEmpty())
            if (auto *foco = findChild<QWidget *>(recusa->Foco))
                foco->setFocus();
        return;
    }
    try {
        TServicoCFrete::Gravar(c);
    } catch (const Exception &e) {
        // When TextoRecusaBanco has a text for the error, that is shown; otherwise the exception's
        // own message is.
        const QString recusa = TextoRecusaBanco(e);
        MostraMensagem(QStringLiteral("Erro ao gravar Conhecimento de Frete: ") +
                           (recusa.isEmpty() ? e.Message() : recusa),
                       MENS_ADVERTENCIA);
        return;
    }
    // The service has already stored the bill, so the query's own edition is discarded; posting it
    // would write the same data a second time.
    QCFrete->Cancel();
    QCFrete->Close();
    // Taken from c after Gravar and not from the record, whose key is 0 for a new bill.
    QCFrete->Params()[0].SetAsInteger(c.Id());
    QCFrete->Open();
}

// Deletes the bill shown, unless its accounts are no longer open. That check comes before the
// question, so the user is not asked to confirm something that will be refused.
void TFrmCFrete::tbExcluirClick(QObject *)
{
    if (!QCFrete->Active() || QCFrete->IsEmpty())
        return;
    if (!FinanceiroEmAberto()) {
        MostraMensagem(TServicoCFrete::TextoExclusaoRejeitada(), MENS_ADVERTENCIA);
        return;
    }
    // Any answer other than 6 leaves the bill as it is.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse Conhecimento de Frete?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // Read before the query is closed, since both the deletion and the reopening need it.
    const int id = Campo(QCFrete, "cfrete_id").AsInteger();
    TServicoCFrete::Excluir(id);
    // Opening again with the same key shows what the database now holds: no record once the bill
    // is gone.
    QCFrete->Close();
    QCFrete->Params()[0].SetAsInteger(id);
    QCFrete->Open();
}

// Keeps a single instance: an existing screen is only brought to the front, and saida is applied
// just to a form created here.
void MostraFrmCFrete(bool saida)
{
    if (FrmCFrete) {
        RegistroTelasInterno::TrazTelaFrente(FrmCFrete);
        return;
    }
    FrmCFrete = new TFrmCFrete();
    // Set before the form is shown, because FormShow chooses the captions by it.
    FrmCFrete->Saida = saida;
    MostrarForm(FrmCFrete);
}
