/*
 * Builds and fills the narrow simplified DANFE, which prints either with its item list or as a
 * shorter label when Etiqueta is set. The constructor lays out the bands, gives their variable
 * controls string names and attaches handlers. RLNFeBeforePrint then sets widths, chooses the
 * visible bands and prepares the billing bands, after which the band handlers write the note's
 * values by control name. A name used in the constructor must therefore match the one used when
 * filling. The item rows share IndiceItem: subItensDataRecord sets it for the current record and
 * rlb05b_Desc_ItensBeforePrint reads it.
 */
#include "documents/nfe/danfe/frlDANFeRLSimplificado.h"

#include "documents/core/FisConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Width that the bands' controls are measured against; the item and fatura columns both end at
// 300, leaving 2 units at the right edge.
constexpr int kLarguraSimplificado = 302;
// Number of duplicata rows the constructor creates. PrepararDuplicatas uses the same limit, so it
// never addresses a row that was not built; duplicatas past the fifteenth are not printed.
constexpr int kDuplicatasSimplificado = 15;

// Gives totals, item values, fatura and duplicatas the same two-decimal mask. The unit price does
// not pass through here, because the component has its own formatting for it.
QString ValorSimplificado(const Currency &valor)
{
    return FormatarNumeroBR(QStringLiteral(",0.00"), valor.ToDouble());
}

} // namespace

// Creates the fixed layout without reading the note. Texts that depend on the note start empty or
// with a default, and the handlers replace them later. Bands of the same type are created in the
// order they are meant to appear, so moving a block here changes the printed order.
TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado() : TfrlDANFeRLEstreito(kLarguraSimplificado)
{
    RLNFe.Title = QStringLiteral("DANFe - Simplificado");
    RLNFe.SetCustomPaper(90, 0);
    const int L = kLarguraSimplificado;
    const QString arial = QStringLiteral("Arial");

    rlb01_Chave = Banda(TRLBandType::Title, false);
    Rotulo(*rlb01_Chave, QStringLiteral("RLlTitulo"), 0, 2, L,
           QStringLiteral("DANFE Simplificado da NF-e"), 13, true, TRLAlignment::Center);
    Rotulo(*rlb01_Chave, QString(), 0, 18, L, QStringLiteral("CHAVE DE ACESSO"), 13, true,
           TRLAlignment::Center);
    CriarChave(*rlb01_Chave, 36);
    AoImprimir(rlb01_Chave, [this] { rlb01_ChaveBeforePrint(); });

    RLb02_Emitente = Banda(TRLBandType::Title, true);
    auto *logo = RLb02_Emitente->Add<TRLImage>();
    logo->Left = 2;
    logo->Top = 3;
    logo->Width = L - 4;
    logo->Height = 60;
    logo->Center = true;
    logo->Stretch = true;
    // The image is created directly on the band, so it is registered by hand under the name that
    // RLb02_EmitenteBeforePrint uses to find it.
    controles_.insert(QStringLiteral("rliLogo"), logo);
    Memo(*RLb02_Emitente, QStringLiteral("RLMemo1"), 2, 66, L - 4, 11);
    AoImprimir(RLb02_Emitente, [this] { RLb02_EmitenteBeforePrint(); });

    RLb03_DadosGerais = Banda(TRLBandType::ColumnHeader, true);
    RLb03_DadosGerais->AutoSize = false;
    RLb03_DadosGerais->Height = 56;
    Rotulo(*RLb03_DadosGerais, QStringLiteral("RLlTipoEmissao"), 0, 3, L,
           QStringLiteral("EMISSÃO NORMAL"), 16, false, TRLAlignment::Center);
    Rotulo(*RLb03_DadosGerais, QString(), 4, 26, 80, QStringLiteral("0 - ENTRADA"), 11, true);
    Rotulo(*RLb03_DadosGerais, QString(), 4, 40, 80, QStringLiteral("1 - SAÍDA"), 11, true);
    // The box and the RLlEntradaSaida label share left edge 86 and width 20, so the centred
    // operation type falls inside the box. Move or resize them together.
    auto *caixa = RLb03_DadosGerais->Add<TRLDraw>();
    caixa->Left = 86;
    caixa->Top = 26;
    caixa->Width = 20;
    caixa->Height = 26;
    Rotulo(*RLb03_DadosGerais, QStringLiteral("RLlEntradaSaida"), 86, 31, 20, QString(), 11, true,
           TRLAlignment::Center);
    Rotulo(*RLb03_DadosGerais, QStringLiteral("RLlNumero"), 112, 26, L - 114, QString(), 11);
    Rotulo(*RLb03_DadosGerais, QStringLiteral("RLlEmissao"), 112, 40, L - 114, QString(), 11);
    AoImprimir(RLb03_DadosGerais, [this] { RLb03_DadosGeraisBeforePrint(); });

    RLb04_Destinatario = Banda(TRLBandType::ColumnHeader, true);
    Rotulo(*RLb04_Destinatario, QString(), 0, 3, L, QStringLiteral("DESTINATÁRIO"), 13, true,
           TRLAlignment::Center);
    CriarDestinatario(*RLb04_Destinatario, 19, 36);
    AoImprimir(RLb04_Destinatario, [this] { RLb04_DestinatarioBeforePrint(); });

    // Item columns: left edge and width of each value of the second row.
    rlb05a_Cab_Itens = Banda(TRLBandType::ColumnHeader, true);
    rlb05a_Cab_Itens->AutoSize = false;
    rlb05a_Cab_Itens->Height = 31;
    Rotulo(*rlb05a_Cab_Itens, QString(), 2, 2, 28, QStringLiteral("Item"), 11);
    Rotulo(*rlb05a_Cab_Itens, QStringLiteral("RLlCabCodigo"), 32, 2, 54, QStringLiteral("Codigo"),
           11);
    Rotulo(*rlb05a_Cab_Itens, QStringLiteral("RLlCabDescricao"), 88, 2, L - 90,
           QStringLiteral("Descrição do Produto"), 11);
    // One table drives both the header captions and the value labels below them, which keeps the
    // two aligned. The last column starts at 224 and is 76 wide, so it ends at 300. The titles
    // hold the visible text and the valor entries hold the control names filled for each item.
    const struct
    {
        const char *titulo, *valor;
        int esquerda, largura;
        TRLAlignment alinhamento;
    } colunas[] = {{"Cfop", "RLlCFOP", 2, 28, TRLAlignment::Left},
                   {"Cst", "RLlCST", 32, 40, TRLAlignment::Left},
                   {"Qtd", "RLlQuantidade", 72, 50, TRLAlignment::Right},
                   {"Und", "RLlUnidade", 126, 26, TRLAlignment::Left},
                   {"V.Unit. (R$)", "RLlValorUnitario", 152, 70, TRLAlignment::Right},
                   {"V.Item (R$)", "RLlValorTotal", 224, 76, TRLAlignment::Right}};
    // The Cst caption is the one that gets a name here, because RLNFeBeforePrint changes its text
    // according to the issuer's tax regime. The other captions are fixed.
    for (const auto &c : colunas)
        Rotulo(*rlb05a_Cab_Itens,
               QString::fromUtf8(c.titulo) == QLatin1String("Cst") ? QStringLiteral("RLlCabCST")
                                                                   : QString(),
               c.esquerda, 16, c.largura, QString::fromUtf8(c.titulo), 11, false, c.alinhamento);
    Linha(*rlb05a_Cab_Itens, 30);

    // The subdetail repeats its two bands for each item and asks subItensDataRecord whether there
    // is another record.
    subItens = RLNFe.AddSubDetail();
    subItens->OnNeedData = [this](TRLSubDetail &s) { return subItensDataRecord(s.RecordNumber()); };
    rlb05b_Desc_Itens = subItens->AddBand(TRLBandType::Detail);
    // The description can wrap or carry additional information, so this band grows with its memo.
    // The codes and amounts go in a separate band of fixed height below it.
    rlb05b_Desc_Itens->AutoSize = true;
    Rotulo(*rlb05b_Desc_Itens, QStringLiteral("RLlItem"), 2, 1, 28, QString(), 11);
    Rotulo(*rlb05b_Desc_Itens, QStringLiteral("RLlCodigo"), 32, 1, 54, QString(), 11);
    Memo(*rlb05b_Desc_Itens, QStringLiteral("rlmDescricao"), 88, 1, L - 90, 11);
    AoImprimir(rlb05b_Desc_Itens, [this] { rlb05b_Desc_ItensBeforePrint(); });
    // This band has no handler of its own. Its labels are filled by the handler of the description
    // band, which must therefore run first for the same item; keep the two bands in this order.
    rlb05b_Desc_Itens_Cont = subItens->AddBand(TRLBandType::Detail);
    rlb05b_Desc_Itens_Cont->Height = 17;
    for (const auto &c : colunas)
        Rotulo(*rlb05b_Desc_Itens_Cont, QString::fromLatin1(c.valor), c.esquerda, 1, c.largura,
               QString(), 11, false, c.alinhamento);
    Linha(*rlb05b_Desc_Itens_Cont, 16);

    rlb06a_Totais = Banda(TRLBandType::Summary, false);
    rlb06a_Totais->AutoSize = false;
    rlb06a_Totais->Height = 54;
    Memo(*rlb06a_Totais, QStringLiteral("RLMemoTitulos"), 2, 3, 150, 13);
    Memo(*rlb06a_Totais, QStringLiteral("RLMemoValores"), 152, 3, L - 154, 13)->Alignment =
        TRLAlignment::Right;
    Linha(*rlb06a_Totais, 53);
    AoImprimir(rlb06a_Totais, [this] { RLb06a_TotaisBeforePrint(); });

    rlbFaturaReal = Banda(TRLBandType::Summary, false);
    rlbFaturaReal->AutoSize = false;
    rlbFaturaReal->Height = 40;
    Rotulo(*rlbFaturaReal, QString(), 2, 2, 100, QStringLiteral("FATURA"), 8, true,
           TRLAlignment::Left, arial);
    const struct
    {
        const char *titulo;
        int esquerda, largura;
        TRLAlignment alinhamento;
    } fatura[] = {{"PAGAMENTO", 2, 76, TRLAlignment::Left},
                  {"NÚMERO", 78, 54, TRLAlignment::Left},
                  {"Valor", 132, 54, TRLAlignment::Right},
                  {"Desconto", 186, 52, TRLAlignment::Right},
                  {"Valor Liquido", 238, 62, TRLAlignment::Right}};
    // The index links the title and the value of a column: RLlFatura0 is the payment text and 1 to
    // 4 are number, original value, discount and net value. PrepararFatura relies on this
    // numbering.
    for (int i = 0; i < 5; ++i) {
        Rotulo(*rlbFaturaReal, QStringLiteral("RLlFaturaTitulo%1").arg(i), fatura[i].esquerda, 13,
               fatura[i].largura, QString::fromUtf8(fatura[i].titulo), 7, false,
               fatura[i].alinhamento, arial);
        Rotulo(*rlbFaturaReal, QStringLiteral("RLlFatura%1").arg(i), fatura[i].esquerda, 23,
               fatura[i].largura, QString(), 9, false, fatura[i].alinhamento, arial);
    }
    Linha(*rlbFaturaReal, 39);

    rlbFatura = Banda(TRLBandType::Summary, false);
    rlbFatura->AutoSize = false;
    Rotulo(*rlbFatura, QString(), 2, 1, 100, QStringLiteral("DUPLICATAS"), 8, true,
           TRLAlignment::Left, arial);
    Rotulo(*rlbFatura, QString(), 104, 2, 70, QStringLiteral("Nº DUPLICATA"), 7, false,
           TRLAlignment::Left, arial);
    Rotulo(*rlbFatura, QString(), 176, 2, 56, QStringLiteral("VENC."), 7, false, TRLAlignment::Left,
           arial);
    Rotulo(*rlbFatura, QString(), 234, 2, L - 236, QStringLiteral("VALOR"), 7, false,
           TRLAlignment::Right, arial);
    Linha(*rlbFatura, 13);
    for (int i = 1; i <= kDuplicatasSimplificado; ++i) {
        // Rows are 12 units apart below the rule at 13: row 1 starts at 15, row 2 at 27 and row 15
        // at 183.
        const int topo = 15 + 12 * (i - 1);
        Rotulo(*rlbFatura, QStringLiteral("RLlNumDup%1").arg(i), 104, topo, 70, QString(), 9, false,
               TRLAlignment::Left, arial);
        Rotulo(*rlbFatura, QStringLiteral("RLlVencDup%1").arg(i), 176, topo, 56, QString(), 9,
               false, TRLAlignment::Left, arial);
        Rotulo(*rlbFatura, QStringLiteral("RLlValorDup%1").arg(i), 234, topo, L - 236, QString(), 9,
               false, TRLAlignment::Right, arial);
    }

    rlb06b_Tributos = Banda(TRLBandType::Summary, true);
    Rotulo(*rlb06b_Tributos, QStringLiteral("RLlTributos"), 2, 3, L - 4, QString(), 11);
    AoImprimir(rlb06b_Tributos, [this] { RLb06b_TributosBeforePrint(); });

    rlb06a_Totais_Etiqueta = Banda(TRLBandType::Summary, true);
    Rotulo(*rlb06a_Totais_Etiqueta, QString(), 2, 3, 200,
           QStringLiteral("VALOR TOTAL DA NOTA FISCAL:"), 13);
    Rotulo(*rlb06a_Totais_Etiqueta, QStringLiteral("RLlValorTotalEtiqueta"), 200, 3, L - 202,
           QString(), 13, false, TRLAlignment::Right);
    AoImprimir(rlb06a_Totais_Etiqueta, [this] { rlb06a_Totais_EtiquetaBeforePrint(); });

    RLBand1 = Banda(TRLBandType::Summary, true);
    Memo(*RLBand1, QStringLiteral("RLMemoInfAd"), 2, 3, L - 4, 13);
    AoImprimir(RLBand1, [this] { RLBand1BeforePrint(); });
}

// Runs before the bands are laid out, so widths and visibility are settled here rather than in the
// band handlers. Without a note or component it leaves the layout as built. The band handlers use
// both pointers directly, so both must be set before printing.
void TfrlDANFeRLSimplificado::RLNFeBeforePrint()
{
    if (!NotaImpressa || !DANFeComponente)
        return;
    TFisNFeDANFeRL &d = *DANFeComponente;
    PrepararTituloMargens();
    auto *codigo = Controle(QStringLiteral("RLlCodigo"));
    auto *descricao = Controle(QStringLiteral("rlmDescricao"));
    codigo->Width = d.LarguraCodProd;
    Controle(QStringLiteral("RLlCabCodigo"))->Width = d.LarguraCodProd;
    // The description takes what the code column leaves. With a code width of 54 it starts at 32 +
    // 54 + 2 = 88 and is 302 - 2 - 88 = 212 wide, the same as in the constructor. The header
    // captions get the same geometry so that they stay above their values.
    descricao->Left = codigo->Left + codigo->Width + 2;
    descricao->Width = kLarguraSimplificado - 2 - descricao->Left;
    auto *cabecalho = Controle(QStringLiteral("RLlCabDescricao"));
    cabecalho->Left = descricao->Left;
    cabecalho->Width = descricao->Width;

    // The label drops the item list, the tax line and the detailed totals, and shows a single
    // total instead. The two totals bands are exact opposites. The fatura and duplicata bands are
    // not switched here because their own methods also test Etiqueta, and RLBand1 stays in both
    // modes.
    const bool etiqueta = d.Etiqueta;
    Definir(QStringLiteral("RLlTitulo"), etiqueta ? QStringLiteral("DANFE Simplificado - Etiqueta")
                                                  : QStringLiteral("DANFE Simplificado da NF-e"));
    rlb06a_Totais->Visible = !etiqueta;
    rlb06a_Totais_Etiqueta->Visible = etiqueta;
    rlb05a_Cab_Itens->Visible = !etiqueta;
    subItens->Visible = !etiqueta;
    rlb05c_Lin_Itens->Visible = !etiqueta;
    rlb06b_Tributos->Visible = !etiqueta;
    const TCRT crt = NotaImpressa->emit.CRT;
    // Issuers under crt1 or crt4 identify ICMS by CSOSN, so the caption changes with them. The
    // same test picks the code in rlb05b_Desc_ItensBeforePrint; change both together.
    Definir(QStringLiteral("RLlCabCST"), crt == TCRT::crt1 || crt == TCRT::crt4
                                             ? QStringLiteral("Csosn/Cst")
                                             : QStringLiteral("Cst"));
    // Both methods set the visibility of their band from the component's options and the note's
    // billing data, so they run on every pass through here, label mode included.
    PrepararFatura();
    PrepararDuplicatas();
}

// Rearranges the band for an enlarged logo when ExpandeLogoMarca is set; otherwise the
// constructor's positions stand. The picture is loaded last, once the image control has its final
// size.
void TfrlDANFeRLSimplificado::RLb02_EmitenteBeforePrint()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    if (d.ExpandeLogoMarca) {
        auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
        logo->Left = 2;
        logo->Top = 13;
        logo->Width = 284;
        logo->Height = 108;
        // The logo is passed by reference and may be resized, so the memo's position is taken from
        // it afterwards. If top 13 and height 108 are kept, the memo starts at 13 + 108 + 3 = 124.
        TDFeReportFortes::DimensionarLogo(*logo, d.ExpandeLogoMarcaConfig());
        // Automatic sizing has to be off for the fixed height to hold.
        RLb02_Emitente->AutoSize = false;
        RLb02_Emitente->Height = 188;
        Controle(QStringLiteral("RLMemo1"))->Top = logo->Top + logo->Height + 3;
    }
    CarregarLogo();
}

// Replaces the emission text for the two FS modes; in other modes the default from the constructor
// remains. The type, number and emission labels are filled in every case.
void TfrlDANFeRLSimplificado::RLb03_DadosGeraisBeforePrint()
{
    const TNFe &n = *NotaImpressa;
    if (n.ide.tpEmis == TFisTipoEmissao::teContingencia || n.ide.tpEmis == TFisTipoEmissao::teFSDA)
        Definir(QStringLiteral("RLlTipoEmissao"), QStringLiteral("CONTINGENCIA FS-DA"));
    Definir(QStringLiteral("RLlEntradaSaida"), ConverteTipoNFParaStr(n.ide.tpNF));
    Definir(QStringLiteral("RLlNumero"), TextoNumero());
    Definir(QStringLiteral("RLlEmissao"), TextoEmissao());
}

// Fills the controls that CriarDestinatario placed on this band in the constructor.
void TfrlDANFeRLSimplificado::RLb04_DestinatarioBeforePrint()
{
    PreencherDestinatario();
}

// Record numbers start at 1 and item indexes at 0. With three items, records 1 to 3 give indexes 0
// to 2, and record 4 gives index 3, which returns false and ends the list. A missing note also
// ends it. IndiceItem must be set here, before the item's bands are filled.
bool TfrlDANFeRLSimplificado::subItensDataRecord(int registro)
{
    IndiceItem = registro - 1;
    return NotaImpressa && IndiceItem < NotaImpressa->det.Count();
}

// Fills both bands of the current item, including the labels on the continuation band. It depends
// on subItensDataRecord having accepted IndiceItem as a valid position in det.
void TfrlDANFeRLSimplificado::rlb05b_Desc_ItensBeforePrint()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;
    const TDetCollectionItem &item = *n.det.Items(IndiceItem);
    const TProd &p = item.prod;
    const fisnfe::TICMS &icms = item.imposto.ICMS;
    // Pads to three digits without cutting longer numbers: index 0 prints as 001 and index 999 as
    // 1000.
    Definir(QStringLiteral("RLlItem"), QString::number(IndiceItem + 1).rightJustified(3, u'0'));
    Definir(QStringLiteral("RLlCodigo"), d.ObterCodigoProdutoImpresso(p.cEAN, p.cProd));
    QString descricao = p.xProd;
    const QString infAd = d.ObterInfAdicionalProduto(n, IndiceItem);
    // The blank line and the prefix are added only when there is additional text, so that plain
    // items keep a short band.
    if (!infAd.isEmpty())
        descricao += QStringLiteral("\r\n\r\n InfAd: ") + infAd;
    Definir(QStringLiteral("rlmDescricao"), descricao);
    Definir(QStringLiteral("RLlQuantidade"), d.FormatarQuantidade(p.qCom.ToDouble(), true));
    Definir(QStringLiteral("RLlCFOP"), p.CFOP);
    const TCRT crt = n.emit.CRT;
    const bool simples = crt == TCRT::crt1 || crt == TCRT::crt4;
    // The origin code comes first, followed by CSOSN or CST according to the regime. For example,
    // origin 0 with CSOSN 102 prints 0102, while origin 0 with CST 00 prints 000.
    Definir(QStringLiteral("RLlCST"),
            ConverteOrigemMercadoriaParaStr(icms.orig) +
                (simples ? ConverteCSOSNParaStr(icms.CSOSN) : ConverteCSTICMSParaStr(icms.CST)));
    Definir(QStringLiteral("RLlValorUnitario"), d.FormatarValorUnitario(p.vUnCom));
    Definir(QStringLiteral("RLlUnidade"), p.uCom);
    Definir(QStringLiteral("RLlValorTotal"), ValorSimplificado(p.vProd));
}

// Chooses the payment text and decides whether the fatura band appears. Visibility starts from the
// component's options and is then only narrowed, so no later branch can show a band that the
// options or label mode have hidden.
void TfrlDANFeRLSimplificado::PrepararFatura()
{
    const TNFe &n = *NotaImpressa;
    const TFat &f = n.cobr.fat;
    TFisNFeDANFeRL &d = *DANFeComponente;
    rlbFaturaReal->Visible = d.ExibeCampoFatura && !d.Etiqueta;
    QString pagamento;
    // The small tolerance keeps a floating-point 4.00 stored slightly below 4 on this side of the
    // test. From that layout on, indPag is not consulted and the band needs a fatura number; a
    // 3.10 note goes to the switch.
    if (n.infNFe.versao >= 4.0 - 1e-9) {
        pagamento = QStringLiteral("Fatura");
        rlbFaturaReal->Visible = rlbFaturaReal->Visible && !f.nFat.isEmpty();
    } else {
        // For cash and term payments the band stays useful without a fatura, because it still
        // states the payment type. With any other indicator it needs a fatura number to be shown.
        switch (n.ide.indPag) {
        case TfisIndicadorPagamento::indPag0:
            pagamento = QStringLiteral("PAGAMENTO A VISTA");
            break;
        case TfisIndicadorPagamento::indPag1:
            pagamento = QStringLiteral("PAGAMENTO A PRAZO");
            break;
        default:
            pagamento = QStringLiteral("OUTROS");
            rlbFaturaReal->Visible = rlbFaturaReal->Visible && !f.nFat.isEmpty();
            break;
        }
    }
    Definir(QStringLiteral("RLlFatura0"), pagamento);
    const bool comFatura = !f.nFat.isEmpty();
    const QString valores[] = {f.nFat, ValorSimplificado(f.vOrig), ValorSimplificado(f.vDesc),
                               ValorSimplificado(f.vLiq)};
    // Without a fatura number the amounts are blanked; otherwise they would be printed as zero
    // values. Label i takes valores[i - 1], since label 0 already holds the payment text.
    for (int i = 1; i <= 4; ++i)
        Definir(QStringLiteral("RLlFatura%1").arg(i), comFatura ? valores[i - 1] : QString());
    if (!comFatura)
        for (int i : {1, 2, 4})
            Definir(QStringLiteral("RLlFaturaTitulo%1").arg(i), QString());
}

// Shows the duplicatas band when the note has some, the component allows it and label mode is off.
// With none, the band is already hidden and there is nothing to fill.
void TfrlDANFeRLSimplificado::PrepararDuplicatas()
{
    const TNFe &n = *NotaImpressa;
    const int total = n.cobr.dup.Count();
    rlbFatura->Visible =
        total > 0 && !DANFeComponente->Etiqueta && DANFeComponente->ExibeCampoDuplicata;
    if (total == 0)
        return;
    // All the rows are cleared before filling, so those beyond the note's count hold no text.
    for (int i = 1; i <= kDuplicatasSimplificado; ++i)
        for (const char *nome : {"RLlNumDup%1", "RLlVencDup%1", "RLlValorDup%1"})
            Definir(QString::fromLatin1(nome).arg(i), QString());
    Controle(QStringLiteral("RLlNumDup1"))->AutoSize = true;
    // Caps the rows at those created: 4 duplicatas fill 4 rows, and 20 fill 15.
    const int impressas = std::min(total, kDuplicatasSimplificado);
    for (int i = 1; i <= impressas; ++i) {
        const TDupCollectionItem &dup = *n.cobr.dup.Items(i - 1);
        Definir(QStringLiteral("RLlNumDup%1").arg(i), dup.nDup);
        Definir(QStringLiteral("RLlVencDup%1").arg(i),
                FormatDateTime(QStringLiteral("dd/mm/yyyy"), dup.dVenc));
        Definir(QStringLiteral("RLlValorDup%1").arg(i), ValorSimplificado(dup.vDup));
    }
    // The band does not size itself, so its height follows the rows filled at 28 units each: one
    // row gives 28 and three give 84.
    rlbFatura->Height = impressas * 28;
}

// Titles and values sit in two memos side by side and match line by line through their line
// breaks. A line added to one must be added at the same position in the other, and the band's
// fixed height of 54 must still hold them. The first figure counts item lines; it does not add up
// their quantities.
void TfrlDANFeRLSimplificado::RLb06a_TotaisBeforePrint()
{
    const TNFe &n = *NotaImpressa;
    Definir(QStringLiteral("RLMemoTitulos"),
            QStringLiteral("Qtde Total de Itens\nDesconto\nValor Total"));
    Definir(QStringLiteral("RLMemoValores"), QString::number(n.det.Count()) + u'\n' +
                                                 ValorSimplificado(n.total.ICMSTot.vDesc) + u'\n' +
                                                 ValorSimplificado(n.total.ICMSTot.vNF));
}

// Label mode prints just the note total, the same vNF that ends the detailed totals.
void TfrlDANFeRLSimplificado::rlb06a_Totais_EtiquetaBeforePrint()
{
    Definir(QStringLiteral("RLlValorTotalEtiqueta"),
            ValorSimplificado(NotaImpressa->total.ICMSTot.vNF));
}

// Prints the approximate taxes and their share of the note total. Taxes of 25 on a note of 200
// give 25 / 200 * 100 = 12.5 percent. A zero total gives 0 percent, which avoids dividing by zero.
void TfrlDANFeRLSimplificado::RLb06b_TributosBeforePrint()
{
    const auto &t = NotaImpressa->total.ICMSTot;
    const double nota = t.vNF.ToDouble();
    const double percentual = nota > 0 ? t.vTotTrib.ToDouble() / nota * 100 : 0;
    Definir(QStringLiteral("RLlTributos"),
            QStringLiteral("Valor aprox. dos tributos: ") + ValorSimplificado(t.vTotTrib) + u'(' +
                FormatarNumeroBR(QStringLiteral(",0.00"), percentual) +
                QStringLiteral("%)(Fonte: IBPT)"));
}

// The heading is printed even when the note has no complementary text. Trimming comes first, so
// text made only of spaces counts as empty and adds no blank line.
void TfrlDANFeRLSimplificado::RLBand1BeforePrint()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    QString texto = QStringLiteral("Informações Adicionais:");
    QString complemento = NotaImpressa->infAdic.infCpl.trimmed();
    if (!complemento.isEmpty()) {
        const QString quebra = d.ObterQuebraDeLinha();
        // An empty separator would match at every position and put a line break between all the
        // characters, so the replacement is skipped in that case.
        if (!quebra.isEmpty())
            complemento.replace(quebra, QStringLiteral("\r\n"));
        texto += QStringLiteral("\r\n") + complemento;
    }
    Definir(QStringLiteral("RLMemoInfAd"), texto);
}
