/*
 * Builds the filter screens of five reports and turns what the user entered into the named
 * parameters each report receives. Each constructor creates its fields with the base class helpers
 * and keeps the pointers; Parametros later reads those same pointers and adds the values to the
 * request it is given. Where a list's index is sent, the order of its entries is part of the
 * agreement with the report, so entries can't be reordered on the screen alone. The sales list
 * also picks the report name from a field, and the price-book screen checks its required field and
 * can write its request as one line of text.
 */
#include "reports/FormRelSolicitacoes.h"

#include "core/forms/FormMens.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/LookupsEstoque.h"
#include "reports/LookupsVenda.h"

// QPointer turns null by itself when the form it points to is destroyed, so these globals don't
// keep a form alive and must be tested before use.
QPointer<TFormRelCPagAberto> FormRelCPagAberto;
QPointer<TFormRelRelacaoVenda> FormRelRelacaoVenda;
QPointer<TFormRelComissaoViag> FormRelComissaoViag;
QPointer<TFormRelOrdProdCBConsolidado> FormRelOrdProdCBConsolidado;
QPointer<TFormRelLivroPreco> FormRelLivroPreco;

namespace {

// "X" + the trimmed text: the report drops the leading "X" and binds the rest.
QString ComX(const TEdit *edit)
{
    // An empty field still yields "X", so the report can tell "nothing typed" from a value without
    // receiving an empty parameter. A field holding " 123 " gives "X123".
    return QStringLiteral("X") + edit->Text().trimmed();
}

} // namespace

// --- accounts payable open ---------------------------------------------------------------

TFormRelCPagAberto::TFormRelCPagAberto(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelCPagAberto"),
                   QStringLiteral("Relatório de Contas a Pagar em Aberto"),
                   QStringLiteral("RELATÓRIO DE CONTAS A PAGAR EM ABERTO [v26.07.21.1]"))
{
    // The empty suffix given here must match the one Parametros passes to GrupoDataTipo. The
    // position of each date kind is what identifies it later, not its caption.
    Periodo = GrupoData(QStringLiteral("Tipo de Data"), QString(),
                        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento"),
                         QStringLiteral("Dt.Lançamento")},
                        QStringLiteral("cbTipoDt"));
    // The last argument receives the description field that goes with the code. Parametros needs
    // both, because P_EMP is sent with Lista; the same holds for EditPar and EditConta.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditPar = Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditPar"),
                     TLookupRel::ParceiroPagar, true, &EditParDes);
    EditFun = Codigo(QStringLiteral("Usuário de Lançamento"), QStringLiteral("EditFun"),
                     TLookupRel::Usuario);
    EditConta = Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditConta"),
                       TLookupRel::Conta, true, &EditContaDes);
    EditCob =
        Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditCob"), TLookupRel::TipoCobranca);
    EditCentroCustoCod = Codigo(QStringLiteral("Centro de Custo"),
                                QStringLiteral("EditCentroCustoCod"), TLookupRel::CentroCustoAtivo);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Clientes"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"));
    EditDocCheque = Texto(QStringLiteral("Doc/Cheque"), QStringLiteral("EditDocCheque"));
    EditValor = Valor(QStringLiteral("Valor"), QStringLiteral("EditValor"));
    EditObs = Texto(QStringLiteral("Observação"), QStringLiteral("EditObs"), 240);
    // The index goes out as P_AGRUP: "Geral" is 0, "Dt.Vencimento" 1, "Fornecedor" 2. A new entry
    // belongs at the end, or the existing groupings change meaning.
    cbGrupo = Combo(
        QStringLiteral("Agrupamento"), QStringLiteral("cbGrupo"),
        {QStringLiteral("Geral"), QStringLiteral("Dt.Vencimento"), QStringLiteral("Fornecedor")});
    cbOrdem = Combo(QStringLiteral("Ordenar por"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("N.Fiscal"), QStringLiteral("Dt.Emi"),
                     QStringLiteral("Dt.Venc"), QStringLiteral("Fornecedor")});
    // Parametros treats the first entry as no filter, and sends the caption of the others rather
    // than their index.
    cbTipoCobranca = ComboTipoCobranca();
    cbClassifOrdem = Check(QStringLiteral("Crescente"), QStringLiteral("cbClassifOrdem"));
    rgTipoConta =
        Radio(QStringLiteral("Situação"), QStringLiteral("rgTipoConta"),
              {QStringLiteral("Todas"), QStringLiteral("Vencidas"), QStringLiteral("A Vencer")});
    rgSitConta =
        Radio(QStringLiteral("Contas a Pagar"), QStringLiteral("rgSitConta"),
              {QStringLiteral("Todas"), QStringLiteral("Aprovadas"), QStringLiteral("Pendentes")});
}

TFormRelCPagAberto::~TFormRelCPagAberto() = default;

// Reads the fields as they stand at the moment of the call and changes nothing on the screen, so
// it can run again for another print with new values.
void TFormRelCPagAberto::Parametros(TPedidoRelatorio &p) const
{
    p.GrupoDataTipo(QString(), Periodo, 0);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Lista(QStringLiteral("P_PAR"), EditPar, EditParDes);
    p.Edit(QStringLiteral("P_USUFUN"), EditFun);
    p.Indice(QStringLiteral("P_SIT"), rgTipoConta->ItemIndex());
    p.Lista(QStringLiteral("P_CONTA"), EditConta, EditContaDes);
    p.Edit(QStringLiteral("P_COB"), EditCob);
    // The invoice and document numbers go as prefixed text, not through Edit like the codes around
    // them, because the report strips the first character of both.
    p.Texto(QStringLiteral("P_NF"), ComX(EditNF));
    p.Texto(QStringLiteral("P_DOCNUM"), ComX(EditDocCheque));
    p.Padrao(QStringLiteral("P_VL"), EditValor);
    p.Padrao(QStringLiteral("P_OBS"), EditObs);
    p.Indice(QStringLiteral("P_AGRUP"), cbGrupo->ItemIndex());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
    // "A" goes with the ticked "Crescente" box and "D" with the unticked one; the column itself is
    // chosen by P_CLASSIF just above.
    p.Marca(QStringLiteral("P_CLASSIFORDEM"), cbClassifOrdem, QStringLiteral("A"),
            QStringLiteral("D"));
    p.Indice(QStringLiteral("P_SITCONTA"), rgSitConta->ItemIndex());
    p.Edit(QStringLiteral("P_CC"), EditCentroCustoCod);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    // Index 0 is the first entry and -1 means nothing is selected; both send "0". From index 1 on
    // the visible text is the value, so rewording an entry changes what the report receives.
    p.Texto(QStringLiteral("P_TCTDOC"),
            cbTipoCobranca->ItemIndex() <= 0 ? QStringLiteral("0") : cbTipoCobranca->Text());
}

// --- sales list --------------------------------------------------------------------------

TFormRelRelacaoVenda::TFormRelRelacaoVenda(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelRelacaoVenda"),
                   QStringLiteral("Relação de Vendas"),
                   QStringLiteral("RELAÇÃO DE VENDAS [v25.09.25.1]"))
{
    // Chooses which report is run, not a filter: NomeRelatorio reads it and Parametros doesn't
    // send it.
    cbVisao = Combo(QStringLiteral("Visão"), QStringLiteral("cbVisao"),
                    {QStringLiteral("Financeiro"), QStringLiteral("Carregamento")});
    Periodo = GrupoData(
        QStringLiteral("Tipo data"), QString(),
        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Saída"), QStringLiteral("Dt.Pedido")},
        QStringLiteral("cbTipoDt"));
    // The screen opens on "Dt.Pedido", the third entry, counting from 0. Inserting a date kind
    // before it would silently move this default.
    Periodo.Tipo->SetItemIndex(2);
    // Has to come after GrupoData, which creates the box. Code that looks the box up by object
    // name must use this name.
    Periodo.Qualquer->setObjectName(QStringLiteral("CbQualquerdata1"));
    // A second, independent period: the suffix "2" keeps its object names apart from the first
    // group's, and its values go out under parameters that also end in 2.
    Periodo2 = GrupoData(QStringLiteral("Tipo data"), QStringLiteral("2"),
                         {QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Pagamento")},
                         QStringLiteral("cbTipoDt2"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditDepp = Codigo(QStringLiteral("Departamento"), QStringLiteral("EditDepp"),
                      ConsultaNivelProduto(TNivelProduto::Departamento, {}, TFormaCascata::Pai));
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmbalagem());
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    EditMot = Codigo(QStringLiteral("Motorista"), QStringLiteral("EditMot"), TLookupRel::Motorista);
    EditVei = Codigo(QStringLiteral("Veículo"), QStringLiteral("EditVei"), TLookupRel::Veiculo);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    cbSituacao =
        Combo(QStringLiteral("Situação da NF"), QStringLiteral("cbSituacao"),
              {QStringLiteral("Todas"), QStringLiteral("Faturadas"), QStringLiteral("Canceladas")});
    cbStatus =
        Combo(QStringLiteral("Status da NF"), QStringLiteral("cbStatus"),
              {QStringLiteral("Todos"), QStringLiteral("Baixados"), QStringLiteral("Abertos")});
    // From "Produto" on, the entries go from the product down through its classification levels.
    // The index is sent as P_AGRUP, so this order is fixed by the report.
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
                    {QStringLiteral("Geral"), QStringLiteral("Cliente"),
                     QStringLiteral("Grupo de Cliente"), QStringLiteral("Produto"),
                     QStringLiteral("Departamento"), QStringLiteral("Seção"),
                     QStringLiteral("Categoria"), QStringLiteral("Subcategoria")});
    cbOrdem = Combo(QStringLiteral("Ordenar por"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Nota Fiscal"), QStringLiteral("Data"),
                     QStringLiteral("Cliente"), QStringLiteral("Produto")});
    EditValor = Valor(QStringLiteral("Valor (R$)"), QStringLiteral("EditValor"));
    // The boxes come back in the order of the names given here, and the four at() calls below rely
    // on that. Changing one list without the other would tie an operation to the wrong box.
    const QList<TCheckBox *> ops =
        MarcasOperacao({QStringLiteral("chkVenda"), QStringLiteral("chkBonif"),
                        QStringLiteral("chkTroca"), QStringLiteral("chkDevol")});
    chkVenda = ops.at(0);
    chkBonif = ops.at(1);
    chkTroca = ops.at(2);
    chkDevol = ops.at(3);
}

TFormRelRelacaoVenda::~TFormRelRelacaoVenda() = default;

QString TFormRelRelacaoVenda::NomeRelatorio() const
{
    // Only index 1 selects the loading report; the first entry and an empty selection (-1) both
    // fall back to the financial one.
    return cbVisao->ItemIndex() == 1 ? QStringLiteral("ov_relacao_venda_carregamento")
                                     : QStringLiteral("ov_relacao_venda_financeiro");
}

// Builds the list of ticked operations as quoted codes separated by commas, ready for P_OPNF.
QString TFormRelRelacaoVenda::MontaOperacoes() const
{
    QString r;
    // Pairs each box with its code, the comma already in front, so the loop can append without
    // knowing whether a code came before. The codes follow this order, not the order of ticking.
    const std::pair<const TCheckBox *, const char *> ops[] = {
        {chkVenda, ",'VE'"}, {chkBonif, ",'BO'"}, {chkTroca, ",'TR'"}, {chkDevol, ",'DC'"}};
    for (const auto &[marca, codigo] : ops)
        if (marca->Checked())
            r += QLatin1String(codigo);
    // mid(1) drops the leading comma: with sale and exchange ticked, ",'VE','TR'" becomes
    // "'VE','TR'". With no box ticked the result is "0", so the parameter is never empty.
    return r.isEmpty() ? QStringLiteral("0") : r.mid(1);
}

void TFormRelRelacaoVenda::Parametros(TPedidoRelatorio &p) const
{
    // The "any date" flags travel separately from the dates. Both periods are sent below even when
    // their flag is ticked, so the report has to look at the flag before applying them.
    p.Marca(QStringLiteral("P_DTQD"), Periodo.Qualquer, QStringLiteral("S"), QStringLiteral("N"));
    p.Marca(QStringLiteral("P_DTQD2"), Periodo2.Qualquer, QStringLiteral("S"), QStringLiteral("N"));
    // The extra argument 1 is given for both date kinds and for P_CLASSIF, but not for P_STA,
    // P_STANF or P_AGRUP. Each index has its own form, so don't make them uniform without changing
    // the report.
    p.Indice(QStringLiteral("P_TPDT"), Periodo.Tipo->ItemIndex(), 1);
    p.Data(QStringLiteral("P_DTDE"), Periodo.De->Date());
    p.Data(QStringLiteral("P_DTATE"), Periodo.Ate->Date());
    p.Indice(QStringLiteral("P_TPDT2"), Periodo2.Tipo->ItemIndex(), 1);
    p.Data(QStringLiteral("P_DTDE2"), Periodo2.De->Date());
    p.Data(QStringLiteral("P_DTATE2"), Periodo2.Ate->Date());
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_DEPP"), EditDepp);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_MOT"), EditMot);
    // The vehicle code goes out under the name P_PLACA; the parameter name doesn't follow the
    // field's.
    p.Edit(QStringLiteral("P_PLACA"), EditVei);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Indice(QStringLiteral("P_STA"), cbSituacao->ItemIndex());
    p.Indice(QStringLiteral("P_STANF"), cbStatus->ItemIndex());
    p.Texto(QStringLiteral("P_OPNF"), MontaOperacoes());
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
    // Sent with Edit, whereas the accounts payable screen sends its P_VL with Padrao: the same
    // name doesn't mean the same format in both reports.
    p.Edit(QStringLiteral("P_VL"), EditValor);
}

// --- commission per trip -----------------------------------------------------------------

TFormRelComissaoViag::TFormRelComissaoViag(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelComissaoViag"),
                   QStringLiteral("Relatório Comissão Por Viagem"),
                   QStringLiteral("RELATÓRIO COMISSÃO POR VIAGEM [v17.04.11.1]"))
{
    // This period has no choice of date kind: the list and its name are empty, and Parametros
    // reads only the two dates.
    Periodo = GrupoData(QStringLiteral("De"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditMot = Codigo(QStringLiteral("Motorista"), QStringLiteral("EditMot"), TLookupRel::Motorista);
    // Sent by position as P_CLASSIF, so the order of these six entries is the report's sort
    // numbering.
    cbOrdem = Combo(QStringLiteral("Ordenar por:"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Motorista"), QStringLiteral("Cliente"),
                     QStringLiteral("Filial"), QStringLiteral("Dt.Emissão"),
                     QStringLiteral("Nota Fiscal"), QStringLiteral("Carregamento")});
}

TFormRelComissaoViag::~TFormRelComissaoViag() = default;

void TFormRelComissaoViag::Parametros(TPedidoRelatorio &p) const
{
    p.Data(QStringLiteral("P_DTDE"), Periodo.De->Date());
    p.Data(QStringLiteral("P_DTATE"), Periodo.Ate->Date());
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_MOT"), EditMot);
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
}

// --- consolidated production orders ------------------------------------------------------

TFormRelOrdProdCBConsolidado::TFormRelOrdProdCBConsolidado(QWidget *parent)
    : TFormRelSelecaoMarcada(
          parent, QStringLiteral("FormRelOrdProdCBConsolidado"),
          QStringLiteral("Relatório Ordem de Produção - Consolidado"),
          QStringLiteral("RELATÓRIO ORDEM DE PRODUÇÃO - CONSOLIDADO [v17.01.18.1]"),
          {QStringLiteral("QueryOP"),
           QStringLiteral("GroupBoxOrdens"),
           QStringLiteral("Ordens de Produção"),
           QStringLiteral("select cast('' as char(1)) as \"check\",opcod,opcadhorario\nfrom op\n"
                          "where opsta not in ('EX','PD')"),
           QStringLiteral("opcadhorario"),
           QStringLiteral("opempparcod"),
           QStringLiteral("opcod"),
           QStringLiteral("Selecione ao menos uma Ordem de Produção."),
           {{"check", ftString, 1, QStringLiteral(" "), 18},
            {"opcod", ftInteger, 0, QStringLiteral("Cód.OP"), 80},
            {"opcadhorario", ftDateTime, 0, QStringLiteral("Data da Ordem de Produção"), 180}}})
    , QueryOP(Query)
{
}

TFormRelOrdProdCBConsolidado::~TFormRelOrdProdCBConsolidado() = default;

void TFormRelOrdProdCBConsolidado::SelecionarOrdens()
{
    // Runs the same handler as a click on the button, passing the button as sender, so a call from
    // code and a click by the user follow one path.
    bbSelecionarClick(bbSelecionar);
}

void TFormRelOrdProdCBConsolidado::Parametros(TPedidoRelatorio &p) const
{
    // The ticked orders go as one text value. The grid query leaves out orders with status 'EX' or
    // 'PD', so those can't be among them.
    p.Texto(QStringLiteral("P_OPCOD"), Marcados());
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
}

// --- price-book print --------------------------------------------------------------------

TFormRelLivroPreco::TFormRelLivroPreco(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelLivroPreco"),
                        QStringLiteral("Impressão de Tabela de Preço"),
                        QStringLiteral("IMPRESSÃO DE TABELA DE PREÇO [v25.04.29.2]"))
{
    // The one required field of this screen: Verifica refuses an empty one. Its description is
    // kept because P_LP is sent with both.
    EditLivro = Codigo(QStringLiteral("Livro"), QStringLiteral("EditLivro"), ConsultaLivro(), true,
                       &EditLivroDes);
    EditForn =
        Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"), TLookupRel::Fornecedor);
    // One call creates the four linked classification fields; they stay together in Classif, and
    // Parametros sends each level under its own parameter.
    Classif = Classificacao(TFormaCascata::Arvore);
    EditFam = Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), TLookupRel::Familia);
    EditApp = Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
    CbProProm = Combo(QStringLiteral("Produto em Promoção"), QStringLiteral("CbProProm"),
                      {QStringLiteral("Todos"), QStringLiteral("Somente com Promoção"),
                       QStringLiteral("Somente sem Promoção")});
    cbAgrup =
        Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
              {QStringLiteral("Geral"), QStringLiteral("Departamento"), QStringLiteral("Seção"),
               QStringLiteral("Categoria"), QStringLiteral("Subcategoria"),
               QStringLiteral("Fornecedor"), QStringLiteral("Marca")});
    // The print manager offers the layouts itself: this list stays hidden.
    cbLayout = Combo(QStringLiteral("Layout de Impressão"), QStringLiteral("cbLayout"), {});
    // The combo starts without entries and Parametros doesn't read it, so hiding it takes nothing
    // away from the request.
    cbLayout->hide();
    // The caption is a separate widget and would stay visible alone. It is found by the combo's
    // object name with "Label" in front, so renaming the combo means changing this text too; if it
    // isn't found, nothing happens.
    if (auto *rotulo = findChild<QWidget *>(QStringLiteral("LabelcbLayout")))
        rotulo->hide();
    checkEstDisp =
        Check(QStringLiteral("Imprimir produtos SEM ESTOQUE"), QStringLiteral("checkEstDisp"));
    rgCodRefPro =
        Radio(QStringLiteral("Código/Referência do Produto"), QStringLiteral("rgCodRefPro"),
              {QStringLiteral("Código"), QStringLiteral("Referência")});
}

TFormRelLivroPreco::~TFormRelLivroPreco()
{
    // Clears the global only when it points to this very form, so destroying a second instance
    // leaves the pointer to the first intact. Doing it here makes the global null before the base
    // destructors run.
    if (FormRelLivroPreco == this)
        FormRelLivroPreco = nullptr;
}

// Tells whether the report can be printed. On refusal it also shows the message and moves the
// focus, so it isn't a silent test despite being const.
bool TFormRelLivroPreco::Verifica() const
{
    // Blanks count as empty: a field holding only spaces is refused. Whether the typed book exists
    // isn't checked here.
    if (!EditLivro->Text().trimmed().isEmpty())
        return true;
    MostraMensagem(QStringLiteral("Selecione um livro"), MENS_INFORMACAO);
    EditLivro->SetFocus();
    return false;
}

void TFormRelLivroPreco::Parametros(TPedidoRelatorio &p) const
{
    p.Lista(QStringLiteral("P_LP"), EditLivro, EditLivroDes);
    // The supplier and the product filters go through Inteiro, unlike the other screens here,
    // which send their codes with Edit. Only the book goes as a list with its description.
    p.Inteiro(QStringLiteral("P_FORN"), EditForn);
    p.Inteiro(QStringLiteral("P_DEPP"), Classif.EditDepp);
    p.Inteiro(QStringLiteral("P_SECP"), Classif.EditSecp);
    p.Inteiro(QStringLiteral("P_CAT"), Classif.EditCat);
    p.Inteiro(QStringLiteral("P_SCAT"), Classif.EditScat);
    p.Inteiro(QStringLiteral("P_FAM"), EditFam);
    p.Inteiro(QStringLiteral("P_MARCA"), EditMarca);
    p.Inteiro(QStringLiteral("P_APP"), EditApp);
    p.Marca(QStringLiteral("P_ESTDISP"), checkEstDisp, QStringLiteral("S"), QStringLiteral("N"));
    // The grouping is sent as P_GRUPO here, not P_AGRUP as in the other reports with a grouping
    // list.
    p.Indice(QStringLiteral("P_GRUPO"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_CODREF"), rgCodRefPro->ItemIndex());
    p.Indice(QStringLiteral("P_PROPROM"), CbProProm->ItemIndex());
}

QString TFormRelLivroPreco::TextoGerenciador() const
{
    // The pairs separated by blanks, as the price-book layouts read them.
    QStringList pares;
    // Pedido() supplies the same names and values as the normal request, so a parameter added to
    // Parametros needs no second entry here. The pairs keep the order in which Pares() gives them.
    for (const auto &[nome, valor] : Pedido().Pares())
        pares << nome + QLatin1Char('=') + valor;
    // Joining puts blanks only between pairs, with none at the ends: P_GRUPO 0 followed by
    // P_CODREF 1 gives "P_GRUPO=0 P_CODREF=1". Without pairs the text is empty.
    return pares.join(QLatin1Char(' '));
}
