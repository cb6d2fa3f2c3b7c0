/*
 * Builds three receivables request screens: open documents, open documents for collection, and
 * paid documents. The two open screens share TFormRelCRecebAbertoBase, whose cobranca flag selects
 * lookups and list items, and whose Periodos writes the head of both requests before each adds the
 * rest in its own order. The paid screen derives straight from TFormRelBase and writes everything
 * itself. The Contas helper and the kContas list serve all three, so the document kinds look and
 * travel alike. Two screens choose their report name from the state of a control at the moment of
 * the call.
 */
#include "reports/FormRelCReceb.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"

// These become null by themselves when the form they point to is destroyed, so check them before
// use.
QPointer<TFormRelCRecebAberto> FormRelCRecebAberto;
QPointer<TFormRelCRecebAbertoCob> FormRelCRecebAbertoCob;
QPointer<TFormRelCRecebQuitado> FormRelCRecebQuitado;

namespace {

// " Incluir Contas de:": supplier, vouchers and client, all checked.
const QList<TFormRelBase::TMarcaRel> kContas = {
    {QStringLiteral("Fornecedor"), QStringLiteral("chkCRFORN"), true},
    {QStringLiteral("Vales"), QStringLiteral("chkCRVALE"), true},
    {QStringLiteral("Cliente"), QStringLiteral("chkCRCLI"), true}};

// The kinds of document the receivables reports carry: supplier "CRO", vouchers "CRV", client
// "CRC", "0" for a kind left out.
void Contas(TPedidoRelatorio &p, const TCheckBox *fornecedor, const TCheckBox *vales,
            const TCheckBox *cliente)
{
    // All three parameters are added whatever is checked, so the report can count on their
    // presence. With just "Cliente" checked the request carries P_CRFORN=0, P_CRVALE=0 and
    // P_CRCLI=CRC.
    p.Marca(QStringLiteral("P_CRFORN"), fornecedor, QStringLiteral("CRO"), QStringLiteral("0"));
    p.Marca(QStringLiteral("P_CRVALE"), vales, QStringLiteral("CRV"), QStringLiteral("0"));
    p.Marca(QStringLiteral("P_CRCLI"), cliente, QStringLiteral("CRC"), QStringLiteral("0"));
}

} // namespace

// --- open documents: the shared filters ----------------------------------------------------

TFormRelCRecebAbertoBase::TFormRelCRecebAbertoBase(QWidget *parent, const QString &nomeObjeto,
                                                   const QString &titulo, bool cobranca)
    : TFormRelBase(parent, nomeObjeto, titulo, titulo.toUpper())
{
    // No list of types is given, so these two groups have no type combo; Periodos therefore writes
    // them with GrupoData, which sends no P_TPDT.
    Emissao = GrupoData(QStringLiteral("Dt.Emissão"), QStringLiteral("1"));
    Vencimento = GrupoData(QStringLiteral("Dt.Vencimento"), QStringLiteral("2"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    // Collection looks up clients, the general screen partners. Both use the object name "EditCli"
    // and the same member, so the rest of the code need not know which lookup is behind it.
    EditCli =
        cobranca
            ? Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente)
            : Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditCli"), TLookupRel::Parceiro);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    // For collection the lookup offers active representatives; the general screen also finds
    // inactive ones, whose documents may still be open.
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     cobranca ? TLookupRel::RepresentanteAtivo : TLookupRel::Representante);
    // Collection types and both kinds of portfolio accept several codes, so their description
    // edits are kept for Lista in the derived screens.
    EditCob = Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditCob"),
                     TLookupRel::TipoCobranca, true, &EditCobDes);
    EditCart = Codigo(QStringLiteral("Carteira Financeira"), QStringLiteral("EditCart"),
                      TLookupRel::Carteira, true, &EditCartDes);
    EditCartCli = Codigo(QStringLiteral("Carteira do Cliente"), QStringLiteral("EditCartCli"),
                         TLookupRel::CarteiraCliente, true, &EditCartCliDes);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"), 100);
    EditDocCheque = Texto(QStringLiteral("Doc/Cheque"), QStringLiteral("EditDocCheque"));
    EditNNum = Texto(QStringLiteral("Nosso Número"), QStringLiteral("EditNNum"));
    cbTipoCobranca = Combo(QStringLiteral("Tipo de Cobrança"), QStringLiteral("cbTipoCobranca"),
                           {QStringLiteral("Todos")});
    // The filling happens when the form opens, not here, so code in the constructors must not
    // expect the kinds to be in the list yet.
    CarregaTiposCobranca(cbTipoCobranca);

    rgTipoconta =
        Radio(QStringLiteral("Situação"), QStringLiteral("rgTipoconta"),
              {QStringLiteral("Todas"), QStringLiteral("Vencidas"), QStringLiteral("A Vencer")});
    const auto contas =
        Marcas(QStringLiteral(" Incluir Contas de:"), QStringLiteral("GroupBoxIncluir"), kContas);
    // The boxes come back in the order of kContas, and these indexes rely on it. Reordering that
    // list without changing this line would make, say, the voucher box send the supplier code.
    chkCRFORN = contas[0], chkCRVALE = contas[1], chkCRCLI = contas[2];
    // P_AGRUP sends the position in this list, so "Geral" is 0 and "Cobrança" is 5 on both
    // screens.
    QStringList agrupamentos = {QStringLiteral("Geral"),    QStringLiteral("Dt.Vencimento"),
                                QStringLiteral("Cliente"),  QStringLiteral("Grupo de Cliente"),
                                QStringLiteral("Vendedor"), QStringLiteral("Cobrança")};
    QStringList ordens = {QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"),
                          QStringLiteral("Nº Documento"), QStringLiteral("Cliente"),
                          QStringLiteral("Filial")};
    // The extra items go at the end, which keeps the positions of the common ones equal on both
    // screens.
    if (!cobranca) {
        // Becomes position 6 of the grouping.
        agrupamentos << QStringLiteral("Localidade");
        // Becomes position 5 of the ordering.
        ordens << QStringLiteral("Nota Fiscal");
    }
    // The combos are created after the lists are complete, since the items are handed over at
    // creation.
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"), agrupamentos);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"), ordens);
}

// Despite its name it writes more than the periods: company, client, client group and seller
// follow them. It stops there because the two screens continue in different orders; the collection
// screen, for example, puts the locality next.
void TFormRelCRecebAbertoBase::Periodos(TPedidoRelatorio &p) const
{
    p.GrupoData(QStringLiteral("1"), Emissao);
    p.GrupoData(QStringLiteral("2"), Vencimento);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    // One code, or "0" when the field is empty; the company above may be a list.
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
}

// --- open documents ------------------------------------------------------------------------

TFormRelCRecebAberto::TFormRelCRecebAberto(QWidget *parent)
    : TFormRelCRecebAbertoBase(parent, QStringLiteral("FormRelCRecebAberto"),
                               QStringLiteral("Relatório de Contas a Receber em Aberto"), false)
{
    // Rows from here on exist on the general screen alone and are placed after the shared ones.
    EditContaG =
        Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditContaG"), TLookupRel::Conta);
    EditCentroCustoCod = Codigo(QStringLiteral("Centro de Custo"),
                                QStringLiteral("EditCentroCustoCod"), TLookupRel::CentroCusto);
    EditAreaVenda = Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAreaVenda"),
                           TLookupRel::AreaVenda);
    EditLocalidade = Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLocalidade"),
                            TLookupRel::Localidade);
    // Typed freely, without a lookup behind it.
    EditCarCod = Texto(QStringLiteral("Carregamento"), QStringLiteral("EditCarCod"), 90);
    EditValor = Valor(QStringLiteral("Valor"), QStringLiteral("EditValor"));
    cbCustodia = Combo(QStringLiteral("Custódia"), QStringLiteral("cbCustodia"),
                       {QStringLiteral("Todos"), QStringLiteral("Custodiados"),
                        QStringLiteral("Não Custodiados")});
    cbDeposito = Combo(QStringLiteral("Depósito"), QStringLiteral("cbDeposito"),
                       {QStringLiteral("Todos"), QStringLiteral("Depositados"),
                        QStringLiteral("Não Depositados")});
    cbAntecipacao = Combo(QStringLiteral("Antecipação"), QStringLiteral("cbAntecipacao"),
                          {QStringLiteral("Todos"), QStringLiteral("Antecipados"),
                           QStringLiteral("Não Antecipados"), QStringLiteral("Antecipáveis"),
                           QStringLiteral("Não Antecipáveis")});
    // The bands meet without overlapping: 15 days belongs to position 1, 16 to position 2, 60 to
    // position 3 and 61 to position 4.
    cbAntecipacaoPeriodo =
        Combo(QStringLiteral("Período de Antecipação"), QStringLiteral("cbAntecipacaoPeriodo"),
              {QStringLiteral("Todos"), QStringLiteral("Até 15 dias"),
               QStringLiteral("Entre 16 e 30 dias"), QStringLiteral("Entre 31 e 60 dias"),
               QStringLiteral("Acima de 60 dias")});
    cbAvalista = Combo(
        QStringLiteral("Avalista"), QStringLiteral("cbAvalista"),
        {QStringLiteral("Todos"), QStringLiteral("Com Avalista"), QStringLiteral("Sem Avalista")});
    rgPosicao = Radio(
        QStringLiteral("Posição"), QStringLiteral("rgPosicao"),
        {QStringLiteral("Todas"), QStringLiteral("Efetivadas"), QStringLiteral("Em Trânsito")});
    // Starts unchecked, so an untouched screen sends P_RENE as "N".
    cbRenegociado = Check(QStringLiteral("Renegociado"), QStringLiteral("cbRenegociado"));
}

TFormRelCRecebAberto::~TFormRelCRecebAberto() = default;

void TFormRelCRecebAberto::Parametros(TPedidoRelatorio &p) const
{
    // Must come first, because the request keeps the order of the calls and Periodos writes its
    // head.
    Periodos(p);
    p.Edit(QStringLiteral("P_NF"), EditNF);
    p.Edit(QStringLiteral("P_DOCNUM"), EditDocCheque);
    p.Edit(QStringLiteral("P_NNUM"), EditNNum);
    p.Indice(QStringLiteral("P_POSICAO"), rgPosicao->ItemIndex());
    // "Todos" travels as it is: the report takes it for no filter.
    p.Texto(QStringLiteral("P_TCTDOC"), cbTipoCobranca->Text());
    // From here the order follows neither the screen nor the collection request, so place a new
    // parameter by the report it serves and not by its row.
    p.Edit(QStringLiteral("P_CARCOD"), EditCarCod);
    p.Edit(QStringLiteral("P_CONTAG"), EditContaG);
    p.Lista(QStringLiteral("P_CARTCLI"), EditCartCli, EditCartCliDes);
    Contas(p, chkCRFORN, chkCRVALE, chkCRCLI);
    p.Lista(QStringLiteral("P_COB"), EditCob, EditCobDes);
    p.Lista(QStringLiteral("P_CART"), EditCart, EditCartDes);
    // 0 for all, 1 for overdue, 2 for falling due.
    p.Indice(QStringLiteral("P_SIT"), rgTipoconta->ItemIndex());
    p.Indice(QStringLiteral("P_CUSTODIA"), cbCustodia->ItemIndex());
    p.Indice(QStringLiteral("P_DEPOSITAR"), cbDeposito->ItemIndex());
    p.Indice(QStringLiteral("P_ANTECIPAR"), cbAntecipacao->ItemIndex());
    p.Indice(QStringLiteral("P_ANTECIPARPERIODO"), cbAntecipacaoPeriodo->ItemIndex());
    p.Edit(QStringLiteral("P_CC"), EditCentroCustoCod);
    p.Indice(QStringLiteral("P_AVALISTA"), cbAvalista->ItemIndex());
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
    p.Edit(QStringLiteral("P_AV"), EditAreaVenda);
    p.Edit(QStringLiteral("P_LOC"), EditLocalidade);
    // The value goes as typed, with "," already turned into "." on leaving the field; no "%" is
    // put around it, unlike the P_VL of the payables requests.
    p.Edit(QStringLiteral("P_VL"), EditValor);
    p.Marca(QStringLiteral("P_RENE"), cbRenegociado, QStringLiteral("S"), QStringLiteral("N"));
}

// --- open documents for collection ------------------------------------------------------------

TFormRelCRecebAbertoCob::TFormRelCRecebAbertoCob(QWidget *parent)
    : TFormRelCRecebAbertoBase(parent, QStringLiteral("FormRelCRecebAbertoCob"),
                               QStringLiteral("Relatório de Contas a Receber em Aberto - Cobrança"),
                               true)
{
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), TLookupRel::Supervisor);
    // The order of these items must match the status table in Parametros, which turns the position
    // into a code; add to both or to neither.
    cbStatus = Combo(QStringLiteral("Status"), QStringLiteral("cbStatus"),
                     {QStringLiteral("Todos"), QStringLiteral("Aguard. Baixa"),
                      QStringLiteral("Aguard. Compen."), QStringLiteral("Antecipados"),
                      QStringLiteral("Devolvidos Reapre."), QStringLiteral("Em Custódia")});
    cbStaCli = Combo(QStringLiteral("Situação do Cliente"), QStringLiteral("cbStaCli"),
                     {QStringLiteral("Todos"), QStringLiteral("Ativo"), QStringLiteral("Inativo")});
}

TFormRelCRecebAbertoCob::~TFormRelCRecebAbertoCob() = default;

// Excel has a report of its own. The format is read at each call, so the name follows the radio
// group as it stands, and Parametros makes the same test to fit its parameters to that report.
QString TFormRelCRecebAbertoCob::NomeRelatorio() const
{
    return Formato() == frXLS ? QStringLiteral("ov_creceb_aberto_cob_excel")
                              : QStringLiteral("ov_creceb_aberto_cob");
}

void TFormRelCRecebAbertoCob::Parametros(TPedidoRelatorio &p) const
{
    static const char *const status[] = {"0", "LA", "AC", "AN", "DR", "CS"};
    Periodos(p);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_NF"), EditNF);
    p.Edit(QStringLiteral("P_DOCNUM"), EditDocCheque);
    p.Edit(QStringLiteral("P_NNUM"), EditNNum);
    p.Lista(QStringLiteral("P_CARTCLI"), EditCartCli, EditCartCliDes);
    Contas(p, chkCRFORN, chkCRVALE, chkCRCLI);
    p.Edit(QStringLiteral("P_SUP"), EditSup);
    // The text of the chosen item travels, not its position, so the order in which the database
    // returns the kinds does not matter.
    p.Texto(QStringLiteral("P_TCTDOC"), cbTipoCobranca->Text());
    // P_SIT is left out of the Excel request altogether, so the "Situação" choice has no effect in
    // that format. The condition has to stay in step with NomeRelatorio.
    if (Formato() != frXLS)
        p.Indice(QStringLiteral("P_SIT"), rgTipoconta->ItemIndex());
    p.Lista(QStringLiteral("P_COB"), EditCob, EditCobDes);
    p.Lista(QStringLiteral("P_CART"), EditCart, EditCartDes);
    const int s = cbStatus->ItemIndex();
    p.Texto(QStringLiteral("P_STA"), s >= 0 && s < 6 ? QString::fromLatin1(status[s]) : QString());
    // 0 for all, 1 for active clients, 2 for inactive ones.
    p.Indice(QStringLiteral("P_STACLI"), cbStaCli->ItemIndex());
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// --- paid documents --------------------------------------------------------------------------

TFormRelCRecebQuitado::TFormRelCRecebQuitado(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelCRecebQuitado"),
                   QStringLiteral("Relatório de Contas a Receber Quitadas"),
                   QStringLiteral("RELATÓRIO DE CONTAS A RECEBER QUITADAS"))
{
    // Both groups sit in the "Período" rows: issue or due date, payment or write-off date.
    Data1 = GrupoData(QStringLiteral("Período"), QStringLiteral("1"),
                      {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento")},
                      QStringLiteral("cbTipoDt1"));
    // The empty label makes the row read as a second line of "Período"; the suffix "2" separates
    // its parameters.
    Data2 = GrupoData(QString(), QStringLiteral("2"),
                      {QStringLiteral("Dt.Pagamento"), QStringLiteral("Dt.Baixa")},
                      QStringLiteral("cbTipoDt2"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditCli = Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditCli"), TLookupRel::Parceiro);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    // Same object name as on the open screens, but Parametros sends it as P_TC and not as P_COB.
    EditCob = Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditCob"),
                     TLookupRel::TipoCobranca, true, &EditCobDes);
    EditFuncB = Codigo(QStringLiteral("Funcionário da Baixa"), QStringLiteral("EditFuncB"),
                       TLookupRel::Funcionario);
    EditCentroCustoCod = Codigo(QStringLiteral("Centro de Custo"),
                                QStringLiteral("EditCentroCustoCod"), TLookupRel::CentroCusto);
    EditConta = Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditConta"),
                       TLookupRel::Conta, true, &EditContaDes);
    EditCx = Codigo(QStringLiteral("Caixa"), QStringLiteral("EditCx"), TLookupRel::Caixa);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"), 100);
    EditDocCheque = Texto(QStringLiteral("Doc/Cheque"), QStringLiteral("EditDocCheque"));
    EditNNum = Texto(QStringLiteral("Nosso Número"), QStringLiteral("EditNNum"));
    EditCarCod = Texto(QStringLiteral("Carregamento"), QStringLiteral("EditCarCod"), 90);
    EditValor = Valor(QStringLiteral("Valor"), QStringLiteral("EditValor"));
    // Built by the base with its items, so no separate CarregaTiposCobranca call is needed here.
    cbTipoCobranca = ComboTipoCobranca();
    // Just two choices, so Parametros maps them with a condition instead of a table.
    cbStatus = Combo(QStringLiteral("Status"), QStringLiteral("cbStatus"),
                     {QStringLiteral("Todos os Títulos"), QStringLiteral("Antecipados")});
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
                    {QStringLiteral("Geral"), QStringLiteral("Dt.Pag"), QStringLiteral("Dt.Venc"),
                     QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Baixa"),
                     QStringLiteral("Cobrança"), QStringLiteral("Cliente")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Nota Fiscal"), QStringLiteral("Dt.Emissão"),
                     QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Pagamento"),
                     QStringLiteral("Dt.Baixa"), QStringLiteral("Cliente")});
    const auto contas =
        Marcas(QStringLiteral(" Incluir Contas de:"), QStringLiteral("GroupBoxIncluir"), kContas);
    // Same dependence on the order of kContas as on the open screens.
    chkCRFORN = contas[0], chkCRVALE = contas[1], chkCRCLI = contas[2];
    // Selects the report and is not itself a parameter.
    chkRelContabil =
        Check(QStringLiteral("Emitir relatório Contábil"), QStringLiteral("chkRelContabil"));
}

TFormRelCRecebQuitado::~TFormRelCRecebQuitado() = default;

// The accounting box changes the name alone; both reports receive the identical parameters written
// below.
QString TFormRelCRecebQuitado::NomeRelatorio() const
{
    return chkRelContabil->Checked() ? QStringLiteral("ov_creceb_quitada_contabil")
                                     : QStringLiteral("ov_creceb_quitada");
}

void TFormRelCRecebQuitado::Parametros(TPedidoRelatorio &p) const
{
    // Both groups add one to the position, so "Dt.Emissão" travels as 1 and "Dt.Vencimento" as 2.
    // The payables screens send their first group without the offset, so the calls are not
    // interchangeable.
    p.GrupoDataTipo(QStringLiteral("1"), Data1, 1);
    p.GrupoDataTipo(QStringLiteral("2"), Data2, 1);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    // The document kinds come right after the company here, much earlier than in the open
    // requests.
    Contas(p, chkCRFORN, chkCRVALE, chkCRCLI);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_NF"), EditNF);
    p.Edit(QStringLiteral("P_DOCNUM"), EditDocCheque);
    p.Edit(QStringLiteral("P_NNUM"), EditNNum);
    // The position in the combo travels here, whereas the open screens send the item's text under
    // the same parameter name. The order of the items therefore matters for this report.
    p.Indice(QStringLiteral("P_TCTDOC"), cbTipoCobranca->ItemIndex());
    p.Edit(QStringLiteral("P_CARCOD"), EditCarCod);
    p.Edit(QStringLiteral("P_FUNCBAI"), EditFuncB);
    p.Lista(QStringLiteral("P_CONTA"), EditConta, EditContaDes);
    p.Lista(QStringLiteral("P_TC"), EditCob, EditCobDes);
    p.Edit(QStringLiteral("P_CC"), EditCentroCustoCod);
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    // Position 1, "Antecipados", gives "AN", the code the collection screen also uses; any other
    // position, including no selection, gives "0" for no filter.
    p.Texto(QStringLiteral("P_STA"),
            cbStatus->ItemIndex() == 1 ? QStringLiteral("AN") : QStringLiteral("0"));
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
    // Named P_VALOR in this request, not P_VL as in the open one; the text is sent without "%"
    // around it.
    p.Edit(QStringLiteral("P_VALOR"), EditValor);
    p.Edit(QStringLiteral("P_CAIXA"), EditCx);
}
