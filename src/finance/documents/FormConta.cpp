/*
 * Builds the maintenance screen for managerial accounts over the finance data module's QueryConta
 * and answers its toolbar. The constructor does the wiring: it configures the base register, binds
 * the controls of two pages to the same data source, connects two code lookups and prepares two
 * report queries. Edit and delete pass through a check of the current record's description before
 * reaching the base register. The chart listing runs as master and detail: moving through the
 * groups in QueryGC_ reopens QueryRelConta_ for that group, so the handler joining them must be in
 * place before the listing opens its master.
 */
#include "finance/documents/FormConta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/documents/ProjetosPlanoGerencial.h"
#include "finance/receivables/FormGrupo_Conta.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMFin.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that tests it first does not
// reach a deleted form.
QPointer<TFormConta> FormConta;

namespace {

// A code edit of the account with its list button and description, on row `linha`.
void LinhaCodigoConta(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                      TDBEdit *codigo, TSpeedButton *botao, TEdit *descricao,
                      QWidget *extra = nullptr)
{
    auto *label = new TLabel(rotulo, pai);
    label->setBuddy(codigo);
    grade->addWidget(label, linha, 0);
    // The optional extra control goes last, after the description. The group row uses it for its
    // "+" button, while the managerial-balance row leaves it null and gets three controls.
    QList<QWidget *> controles{codigo, botao, descricao};
    if (extra)
        controles << extra;
    grade->addLayout(LinhaControles(controles), linha, 1);
}

} // namespace

TFormConta::TFormConta(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormConta"));
    SetCaption(QStringLiteral("Manutenção de Contas Gerênciais"));
    resize(760, 560);
    TDMFin *dm = ObtemDMFin();
    TDataSource *ds = dm->DsConta;

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("CONTAS GERENCIAIS [v25.12.16.1]");
    configuracao.Botoes = bcEdicao | bcListagem | bcSair;
    configuracao.DicaListagem = QStringLiteral("Plano de Contas");
    configuracao.CampoChave = QStringLiteral("conta_id");
    configuracao.CampoDescricao = QStringLiteral("conta_descricao");
    configuracao.ObjetoExclusao = QStringLiteral("A Conta");
    // Builds one in-use check: a query that needs a single row to prove use, and the message shown
    // for it. For example, uso("cpr", "cprcod", "cpr_conta_id") gives "select cprcod from cpr
    // where cpr_conta_id =:0 limit 1" and a message ending in "utilizada em Contas!". The table
    // name is compared as a QByteArray so that its text counts, not its pointer. A table not named
    // in the chain gets "Movimentos", so a new table needs its own branch.
    const auto uso = [](const char *tabela, const char *coluna, const char *onde) {
        return TVerificacaoExclusao{
            QStringLiteral("select %1 from %2 where %3 =:0 limit 1")
                .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela),
                     QString::fromLatin1(onde)),
            QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em ") +
                QString::fromUtf8(tabela == QByteArray("tbon")   ? "Tipos de Bônus"
                                  : tabela == QByteArray("opnf") ? "Operações da Nota Fiscal"
                                  : tabela == QByteArray("cpr")  ? "Contas"
                                                                 : "Movimentos") +
                QStringLiteral("!")};
    };
    // cxmv is the one entry here that relies on the fallback wording "Movimentos". In the two
    // first entries the selected column is the account link itself, since only the existence of a
    // row matters.
    configuracao.VerificacoesExclusao = {uso("tbon", "tbon_conta_id", "tbon_conta_id"),
                                         uso("opnf", "opnf_conta_id", "opnf_conta_id"),
                                         uso("cpr", "cprcod", "cpr_conta_id"),
                                         uso("cxmv", "cxmvcod", "cxmv_conta_id")};
    configuracao.CampoFocoBusca = QStringLiteral("conta_descricao");
    Configura(dm->QueryConta, ds, configuracao);
    // These handlers are assigned after Configura, so they are the ones in force for the four
    // buttons when the constructor ends. They let the screen put its own check or query in front
    // of the register's actions.
    tbAlterar->OnClick = {this, &TFormConta::tbAlterarClick};
    tbExcluir->OnClick = {this, &TFormConta::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormConta::tbBuscarClick};
    tbListagem->OnClick = {this, &TFormConta::tbListagemClick};
    tbImpr = ToolBar1->AddButton(QStringLiteral("tbImpr"), QStringLiteral("&Imprimir"));
    // Moves the new button to just before tbSair. It leaves the layout first, so the index of
    // tbSair is taken without it, and inserting at that index pushes tbSair one place on. If the
    // toolbar has no box layout, the button stays where AddButton put it.
    if (auto *barra = qobject_cast<QBoxLayout *>(ToolBar1->layout())) {
        barra->removeWidget(tbImpr);
        barra->insertWidget(barra->indexOf(tbSair), tbImpr);
    }
    tbImpr->OnClick = {this, &TFormConta::tbImprClick};

    TabSheet1 = CriaPagina(QStringLiteral("Conta Gerencial"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEdit1 = EditRegistro(TabSheet1, grade, 0, "DBEdit1", QStringLiteral("Descrição"), ds,
                           "conta_descricao", 60);
    DBEdit2 = NovoDBEdit(TabSheet1, "DBEdit2", ds, "conta_gc_id", 9, 80, false);
    bbGrupo_Conta =
        NovoBotaoLista(TabSheet1, "bbGrupo_Conta", QStringLiteral("Listagem de Grupos de Contas"));
    EditGrupo_ContaDes = NovaDescricao(TabSheet1, "EditGrupo_ContaDes");
    SpeedButton3 = new TSpeedButton(TabSheet1);
    SpeedButton3->SetName(QStringLiteral("SpeedButton3"));
    SpeedButton3->SetCaption(QStringLiteral("+"));
    SpeedButton3->setToolTip(QStringLiteral("Manutenção de Grupo de Contas"));
    SpeedButton3->OnClick = {this, &TFormConta::SpeedButton3Click};
    LinhaCodigoConta(TabSheet1, grade, 1, QStringLiteral("Grupo de Contas"), DBEdit2, bbGrupo_Conta,
                     EditGrupo_ContaDes, SpeedButton3);
    DBEdit3 = EditRegistro(TabSheet1, grade, 2, "DBEdit3", QStringLiteral("Codigo"), ds,
                           "conta_codigo", 10);
    DBEdit3->setMaximumWidth(140);
    // Captions and stored letters pair by position, so both lists must keep the same order and
    // length: the fifth caption, "Movimentação de Crédito", stores E and the sixth, "Movimentação
    // de Débito", stores S. The same letters are spelled out again in the case of QueryRelConta_
    // and in the search of tbBuscarClick, so a new letter has to be added there too.
    DBRadioGroup1 = NovoDBRadio(
        TabSheet1, "DBRadioGroup1", QStringLiteral("Finalidade"), ds, "conta_tipo",
        {QStringLiteral("Receita"), QStringLiteral("Despesa"), QStringLiteral("Custo"),
         QStringLiteral("Investimento"), QStringLiteral("Movimentação de Crédito"),
         QStringLiteral("Movimentação de Débito"), QStringLiteral("Patrimônio")},
        {QStringLiteral("R"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("I"),
         QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("P")},
        4);
    grade->addWidget(DBRadioGroup1, 3, 0, 1, 2);
    DBRadioGroup2 =
        NovoDBRadio(TabSheet1, "DBRadioGroup2", QStringLiteral("Tipo Conta"), ds,
                    "conta_tipo_conta", {QStringLiteral("Fixas"), QStringLiteral("Variáveis")},
                    {QStringLiteral("F"), QStringLiteral("V")}, 2);
    DBRadioGroup3 =
        NovoDBRadio(TabSheet1, "DBRadioGroup3", QStringLiteral("Status"), ds, "conta_status",
                    {QStringLiteral("Ativo"), QStringLiteral("Inativo")},
                    {QStringLiteral("A"), QStringLiteral("I")}, 2);
    auto *linhaTipo = new QHBoxLayout;
    linhaTipo->addWidget(DBRadioGroup2);
    linhaTipo->addWidget(DBRadioGroup3);
    grade->addLayout(linhaTipo, 4, 0, 1, 2);
    DBEdit4 = EditRegistro(TabSheet1, grade, 5, "DBEdit4", QStringLiteral("Conta Contábil"), ds,
                           "conta_conta_contabil", 20);
    DBEdit5 = EditRegistro(TabSheet1, grade, 6, "DBEdit5", QStringLiteral("Vl Orçado Mês"), ds,
                           "conta_orcado_mes", 0, false);
    DBEdit4->setMaximumWidth(200);
    DBEdit5->setMaximumWidth(140);
    DBEdit6 = NovoDBEdit(TabSheet1, "DBEdit6", ds, "conta_contabalgerenccod", 9, 80, false);
    bbContaBalGerenc = NovoBotaoLista(TabSheet1, "bbContaBalGerenc",
                                      QStringLiteral("Listagem de Contas do Balanço Gerencial"));
    EditContaBalGerencDes = NovaDescricao(TabSheet1, "EditContaBalGerencDes");
    LinhaCodigoConta(TabSheet1, grade, 7, QStringLiteral("Conta do Balanço Gerencial"), DBEdit6,
                     bbContaBalGerenc, EditContaBalGerencDes);
    DBChkOpnf = NovoDBCheck(TabSheet1, "DBChkOpnf", ds, "conta_showtela_opnf",
                            QStringLiteral("Mostra na Tela OPNF"));
    DBChkCPR = NovoDBCheck(TabSheet1, "DBChkCPR", ds, "conta_showtela_cpr",
                           QStringLiteral("Mostra na Tela Lançamento de Contas"));
    DBChkCxmv = NovoDBCheck(TabSheet1, "DBChkCxmv", ds, "conta_showtela_cxmv",
                            QStringLiteral("Mostra na Tela movimentação de Caixa"));
    DBChkEst = NovoDBCheck(TabSheet1, "DBChkEst", ds, "conta_showtela_estorno",
                           QStringLiteral("Mostra na Tela de Estornos"));
    DBChkAnt = NovoDBCheck(TabSheet1, "DBChkAnt", ds, "conta_showtela_antecipacao",
                           QStringLiteral("Mostra na Tela Antecipação"));
    DBChkRen = NovoDBCheck(TabSheet1, "DBChkRen", ds, "conta_showtela_renegociacao",
                           QStringLiteral("Mostra na Tela Renegociação"));
    DBFluxocaixa = NovoDBCheck(TabSheet1, "DBFluxocaixa", ds, "contaapresentafluxocaixa",
                               QStringLiteral("Mostrar fluxo de caixa"));
    auto *marcas = new QGridLayout;
    const QList<TDBCheckBox *> caixas{DBChkOpnf, DBChkCPR, DBChkCxmv,   DBChkEst,
                                      DBChkAnt,  DBChkRen, DBFluxocaixa};
    // Fills two columns row by row: index 5 lands on row 2, column 1, and index 6, the last,
    // stands alone on row 3, column 0.
    for (int i = 0; i < caixas.size(); ++i)
        marcas->addWidget(caixas[i], i / 2, i % 2);
    grade->addLayout(marcas, 8, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    // Row 9 is the first one without controls. Giving it the stretch keeps the rows above together
    // at the top when the window grows.
    grade->setRowStretch(9, 1);

    TabSheet2 = CriaPagina(QStringLiteral("Classificação"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *grade2 = new QGridLayout(TabSheet2);
    // Each pair holds the value stored in contaclassif and then its caption. Keeping them side by
    // side stops the two from drifting apart when an entry is added or moved. Captions may be
    // reworded freely, but changing a first element leaves records already saved with the old
    // value without a matching option.
    const QList<std::pair<const char *, const char *>> classificacoes{
        {"RECEITA", "Receita (venda de produto e/ou serviço)"},
        {"RECEITA_FINANCEIRA", "Receita Financeira (ex.: juros por concessão de empréstimo)"},
        {"EMPRESTIMO", "Empréstimo (ex.: receita por aquisição de empréstimo junto a instituição "
                       "financeira)"},
        {"CUSTO", "Custo (ex.: pagamento de fornecedores por compra de produto pra revenda)"},
        {"IMPOSTO_VENDA", "Imposto sobre Venda (ex.: ICMS, PIS e COFINS)"},
        {"DESPESA_VENDA", "Despesa de Venda (ex.: comissão e acordo comercial)"},
        {"FUNCIONARIO", "Despesa Fixa Salário"},
        {"DESPESA_FIXA", "Despesa Fixa (ex.: água, fone e etc)"},
        {"DESPESA_EVENTUAL", "Despesa Eventual (ex.: despesa fixa não prevista)"},
        {"DESPESA_FINANCEIRA", "Despesa Financeira (ex.: pagamento de juros referente a "
                               "empréstimo)"},
        {"IMOBILIZADO", "Aquisição de Imobilizado"},
        {"VEICULO", "Aquisição de Veículo"},
        {"AMORTIZACAO", "Amortização (ex.: pagamento de empréstimo)"},
        {"IRPJ_CSLL", "IRPJ e CSLL"},
        {"IPI_ST", "IPI e ST de Venda"},
        {"INVESTIMENTO", "Investimento"},
        {"MOVIMENTO", "Movimento (transferência entre caixas)"},
    };
    QStringList itens, valores;
    // Splits the pairs into two parallel lists, as NovoDBRadio takes them. Captions carry accents
    // and are read as UTF-8; the stored values are plain ASCII, for which Latin-1 is enough.
    for (const auto &[valor, item] : classificacoes) {
        valores << QString::fromLatin1(valor);
        itens << QString::fromUtf8(item);
    }
    DBRGClassif = NovoDBRadio(TabSheet2, "DBRGClassif", QStringLiteral("Classificação"), ds,
                              "contaclassif", itens, valores, 1);
    grade2->addWidget(DBRGClassif, 0, 0, 1, 2);
    DBRGNatureza =
        NovoDBRadio(TabSheet2, "DBRGNatureza", QStringLiteral("Natureza"), ds, "contanatureza",
                    {QStringLiteral("Débito"), QStringLiteral("Crédito")},
                    {QStringLiteral("DEBITO"), QStringLiteral("CREDITO")}, 2);
    grade2->addWidget(DBRGNatureza, 1, 0);
    DBCheckBox1 = NovoDBCheck(TabSheet2, "DBCheckBox1", ds, "contamostradre",
                              QStringLiteral("Mostra na DRE"));
    grade2->addWidget(DBCheckBox1, 1, 1);
    grade2->setRowStretch(2, 1);

    // Both lookups share this callback; RetornaSQLLookup tells them apart by the edit that asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::CreateComDataSet(DBEdit2, {EditGrupo_ContaDes}, bbGrupo_Conta, dm->QueryConta,
                                     sql);
    TCriadorLookup::CreateComDataSet(DBEdit6, {EditContaBalGerencDes}, bbContaBalGerenc,
                                     dm->QueryConta, sql);

    // The group's description is the data module's (after scroll); the managerial-balance
    // account's is this screen's.
    EncadeiaEvento(this, dm->QueryConta->AfterScroll, [this](TDataSet &d) {
        // Cleared before the test, so a closed or empty account list does not keep showing the
        // description of the account seen before.
        EditContaBalGerencDes->Clear();
        if (d.Active() && !d.IsEmpty())
            EditContaBalGerencDes->SetText(VarToStr(RetornaValorSQL(
                QStringLiteral("select contabalgerencdescricao from contabalgerenc where "
                               "contabalgerenccod = :0"),
                d.FieldByName(QStringLiteral("conta_contabalgerenccod")).Value())));
    });

    // Master of the printed chart: one row per account group, in gc_id order. It is only prepared
    // here; tbListagemClick opens it for each print.
    QueryGC_ = new TQuery(&dbvux(), this);
    QueryGC_->setObjectName(QStringLiteral("RQCGC"));
    QueryGC_->SQL().SetText(QStringLiteral("select gc_id,gc_codigo,gc_descricao from "
                                           "grupo_conta order by gc_id,gc_codigo,gc_descricao"));
    QueryRelConta_ = new TQuery(&dbvux(), this);
    QueryRelConta_->setObjectName(QStringLiteral("RQCRelConta"));
    QueryRelConta_->SQL().SetText(QStringLiteral(
        "select conta_codigo,conta_descricao,case conta_tipo when 'R' then 'Receita' when 'D' "
        "then 'Despesa' when 'C' then 'Custo' when 'I' then 'Investimento' when 'E' then "
        "'Mov. Crédito' when 'S' then 'Mov. Débito' when 'P' then 'Patrimônio' end as "
        "finalidade,case when conta_status = 'I' then 'Inativo' else 'Ativo' end as situacao "
        "from conta where conta_gc_id = :0 order by conta_codigo,conta_descricao"));
    // Ties detail to master: as the print moves to another group, the accounts are reopened for
    // it. Without this the report would have no accounts to go with its groups.
    QueryGC_->AfterScroll = {this, [this](TDataSet &d) { QueryRelContaAbre(d); }};
}

TFormConta::~TFormConta() = default;

// Tells whether the current record is the reserved account, recognised by its description and not
// by its id. The match is exact, including upper and lower case, so an account renamed to or from
// that text gains or loses the protection. The tests run in order, pointer, open, not empty, so
// the field is read only when there is a record; without one the answer is false.
bool TFormConta::Reservada() const
{
    TDataSet *d = Dados();
    return d && d->Active() && !d->IsEmpty() &&
           d->FieldByName(QStringLiteral("conta_descricao")).AsString() == ContaReservada;
}

void TFormConta::tbAlterarClick(QObject *)
{
    // Tested before the register enters edit mode, so a refusal leaves the record as it was.
    if (Reservada()) {
        MostraMensagem(QStringLiteral("Essa conta não pode ser alterada"), MENS_INFORMACAO);
        return;
    }
    Cadastro()->Alterar();
}

void TFormConta::tbExcluirClick(QObject *)
{
    // The reserved name is refused first, before Exclui is called, so its message takes precedence
    // over the in-use messages set up in the constructor.
    if (Reservada()) {
        MostraMensagem(QStringLiteral("Essa conta não pode ser excluida"), MENS_INFORMACAO);
        return;
    }
    Cadastro()->Exclui();
}

void TFormConta::tbBuscarClick(QObject *)
{
    // Searches by description, adding the account's direction to the text shown: "Vendas" with
    // type R is listed as "Vendas - Credito". Only R and E count as credit; every other type, null
    // included, reads "Debito". The inner join leaves out an account whose group does not exist.
    // The status column returns the raw letter because the colour rule at the end matches it,
    // pairing clRed with "I".
    PesquisaRegistroCores(
        QStringLiteral(
            "select conta_id, cast(conta_descricao || ' - ' ||       case when conta_tipo in "
            "('R','E') then 'Credito' else 'Debito' end      as varchar(254)) as "
            "conta_descricao, (cast(case when conta_tipo_conta = 'F' then 'Fixas' else "
            "'Variáveis' end as varchar(254))) as tipo, conta_status as status, conta_codigo, "
            "gc_descricao, gc_codigo from conta join grupo_conta on conta_gc_id = gc_id where "
            "conta_descricao like :0 order by conta_descricao"),
        Fonte(), QStringLiteral("status"), false, true,
        Dados()->FindField(QStringLiteral("conta_descricao")), {clRed}, {QStringLiteral("I")});
}

// Reopens the account detail for the group the master stands on. Closing comes first, so an empty
// master leaves the detail closed and not holding the previous group's accounts, and the new gc_id
// is in place before the query runs again.
void TFormConta::QueryRelContaAbre(TDataSet &grupos)
{
    QueryRelConta_->Close();
    if (grupos.IsEmpty())
        return;
    QueryRelConta_->Params()[0].SetValue(grupos.FieldByName(QStringLiteral("gc_id")).Value());
    QueryRelConta_->Open();
}

void TFormConta::tbListagemClick(QObject *)
{
    // Closing and reopening runs the query afresh, so groups added or changed since the last print
    // are included.
    QueryGC_->Close();
    QueryGC_->Open();
    // Only the groups are tested: with no group at all the user gets a message, while groups that
    // have no accounts still go to the report.
    if (QueryGC_->IsEmpty()) {
        QueryGC_->Close();
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    try {
        TDMImpressao impressao;
        // The two query names passed here are the same as the object names given in the
        // constructor, and the value list matches the parameter list by position. Both queries
        // must stay open until this call returns, since the project reads them and moves the
        // master while printing.
        impressao.ExecutarProjetoRave(
            ProjetoPlanoConta, {QStringLiteral("Data")}, {DataExtensoEmpresaRave()},
            {{QStringLiteral("RQCGC"), QueryGC_}, {QStringLiteral("RQCRelConta"), QueryRelConta_}});
    } catch (...) {
        // Closes both queries on failure as well, then rethrows so the error still reaches the
        // caller and is not lost here.
        QueryGC_->Close();
        QueryRelConta_->Close();
        throw;
    }
    QueryGC_->Close();
    QueryRelConta_->Close();
}

TRelatorioVisualizador TFormConta::RelatorioContas() const
{
    // Only prepares the request, looking up usuid from the session's user code. Showing it is left
    // to tbImprClick, so the report and its parameter can be obtained without opening the viewer.
    TRelatorioVisualizador r(QStringLiteral("ov_contas_gerenciais"));
    r.DefinirParametro(
        QStringLiteral("P_USU"),
        VarToStr(RetornaValorSQL(QStringLiteral("select usuid from usu where usufunparcod=:0"),
                                 Variant(Sessao.CodigoUsuario))));
    return r;
}

void TFormConta::tbImprClick(QObject *)
{
    RelatorioContas().Gerar(frVisualizar);
}

void TFormConta::SpeedButton3Click(QObject *)
{
    MostrarForm(FormGrupo_Conta);
}

// Supplies the SQL for a lookup, chosen by the edit asking and by tipo: 1 finds the description
// for one exact code, 2 lists the records whose description matches a like pattern. In both, :0 is
// the value searched for. The sender must be the code edit itself, not its button. With any other
// sender or tipo the sql argument keeps the text it came with.
void TFormConta::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == DBEdit2) {
        if (tipo == 1)
            sql = QStringLiteral("select gc_descricao from grupo_conta where gc_id = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select gc_id as ID,gc_descricao as Descricao,gc_codigo as "
                                 "Codigo from grupo_conta where gc_descricao like :0 order by "
                                 "gc_descricao");
    } else if (sender == DBEdit6) {
        // Same two forms for the managerial-balance account. The code stays the first column of
        // the list, as in the group's query above.
        if (tipo == 1)
            sql = QStringLiteral("select contabalgerencdescricao from contabalgerenc where "
                                 "contabalgerenccod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select contabalgerenccod,contabalgerencdescricao as Descricao "
                                 "from contabalgerenc where contabalgerencdescricao like :0 "
                                 "order by contabalgerencdescricao");
    }
}
