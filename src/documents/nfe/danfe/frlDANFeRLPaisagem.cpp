/*
 * Lays out and drives the landscape DANFE, the printed companion of a Brazilian electronic
 * invoice. The constructor builds the bands, panels and controls, keeping lines and boxes in
 * controles_, title strips in faixas_ and the table rows in linhas_. Before printing,
 * PrepararRelatorio applies the component's settings, arranges the item columns and has the sheet
 * filled from NotaImpressa. The band handlers then act while pages are produced: they fill item
 * rows, hide page 1's footers once printed and, through RemoverCanhoto, give the stub's width to
 * the header and item bands. Column positions are set from page 1's edges, so arranging them has
 * to come before that widening.
 */
#include "documents/nfe/danfe/frlDANFeRLPaisagem.h"

#include "documents/core/FisConversao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"

#include <algorithm>
#include <cmath>

namespace {

// The bands' width, the title strip's and the stub's.
constexpr int kLarguraPaisagem = 998;
constexpr int kFaixaPaisagem = 32;
// The stub's 57 pixels, the separator's 16 and the bands' 998 add up to 1071, which is the right
// edge the header and item bands reach once RemoverCanhoto has run.
constexpr int kLarguraCanhotoPaisagem = 57;
constexpr int kLarguraDivisaoPaisagem = 16;
// The printable height of the page (794 pixels less the 7 mm margins).
constexpr int kAlturaUtilPaisagem = 741;
// The right half of the items header and rows starts here.
constexpr int kMetadeDireitaPaisagem = 363;
// The left half ends on the pixel where the first divider of the right half is drawn, one before
// kMetadeDireitaPaisagem.
constexpr int kFimMetadeEsquerdaPaisagem = 362;

// Text kinds by Tag.
constexpr int kTagTituloPaisagem = 30;
constexpr int kTagRotuloPaisagem = 10;
// AplicarFontes chooses by these tags: 70 and 3 get the general field size and the bold setting,
// 20 gets the complementary information size. A control given the wrong tag is therefore printed
// in the wrong size.
constexpr int kTagValorPaisagem = 70;
// This tag matches no size rule in AplicarFontes, so pick-up and delivery values skip the general
// field size there. AjustarAlturaLinhas gives them the font of rllDestNome instead.
constexpr int kTagLocalPaisagem = 703;
constexpr int kTagItemPaisagem = 705;
constexpr int kTagMemoPaisagem = 20;
constexpr int kTagEnderecoPaisagem = 3;
constexpr int kTagEmitentePaisagem = 4;
constexpr int kTagCanhotoPaisagem = 1;

// The %s is still in the text when CriarCanhoto puts it on the stub, so it has to be replaced
// before the stub is printed.
const QString kRecebemosDePaisagem =
    QStringLiteral("RECEBEMOS DE %s OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL "
                   "ELETRÔNICA INDICADA AO LADO");

// Item columns of the right half, their spans from the half's left edge.
enum ColunaPaisagem {
    // The order matters beyond the names: the edges, value names and both heading tables are
    // indexed by it, and comparisons such as c >= pQuantidade and c <= pCFOP rely on it. A new
    // column needs an entry in all four tables.
    pNCM,
    pCST,
    pCFOP,
    pUnidade,
    pQuantidade,
    pValorUnitario,
    pValorTotal,
    pDesconto,
    pBaseICMS,
    pValorICMS,
    pBaseICMSST,
    pValorICMSST,
    pValorIPI,
    pAliqICMS,
    pAliqIPI,
    pFimPaisagem
};
// There is one edge more than there are columns, so a column's width is the next edge minus its
// own. NCM is 45 wide (45 - 0) and the IPI rate 27 (633 - 606). The last edge falls at 363 + 633 =
// 996, just before the right border at 997.
const int kInicioColunaPaisagem[pFimPaisagem + 1] = {0,   45,  71,  95,  124, 180, 244, 292,
                                                     349, 408, 448, 500, 542, 581, 606, 633};
const char *const kValoresPaisagem[pFimPaisagem] = {
    "txtNCM",           "txtCST",         "txtCFOP",          "txtUnidade",  "txtQuantidade",
    "txtValorUnitario", "txtValorTotal",  "txtValorDesconto", "txtBaseICMS", "txtValorICMS",
    "txtBaseICMSST",    "txtValorICMSST", "txtValorIPI",      "txtAliqICMS", "txtAliqIPI"};
// A nullptr means that no upper label is created, which differs from an empty text. NCM has a
// one-line heading, and the IPI rate has none of its own because "ALÍQUOTAS" is stretched over
// both rate columns.
const char *const kSuperioresPaisagem[pFimPaisagem] = {
    nullptr, "CST",   "CFOP",      "UNID.", "QUANTIDADE", "VALOR",     "VALOR", "VALOR",
    "BASE",  "VALOR", "BASE CALC", "VALOR", "VALOR",      "ALÍQUOTAS", nullptr};
// The empty texts still create labels. AjustarRotulosItens relies on this when it puts "/ CST"
// below "CSOSN".
const char *const kInferioresPaisagem[pFimPaisagem] = {
    "NCM / SH",   "",         "",          "",          "",       "UNITÁRIO", "TOTAL", "DESCONTO",
    "CÁLC. ICMS", "I.C.M.S.", "ICMS S.T.", "ICMS S.T.", "I.P.I.", "ICMS",     "IPI"};

// A left edge of the portrait's boxes (740 pixels) carried over to the cells right of the
// title strip.
int EscalaPaisagem(int retrato)
{
    // The 740 pixels are stretched over the 998 - 32 = 966 right of the strip. An edge of 0
    // becomes 32, 438 becomes 32 + 572 = 604, and 612 becomes 32 + 799 = 831. Rounding to the
    // nearest pixel keeps equal edges of different rows aligned.
    return kFaixaPaisagem +
           int(std::lround(retrato * double(kLarguraPaisagem - kFaixaPaisagem) / 740.0));
}

std::vector<std::pair<QString, int>>
CelulasPaisagem(std::initializer_list<std::pair<const char *, int>> celulas)
{
    std::vector<std::pair<QString, int>> r;
    // Each text holds a caption and a control name separated by a bar, and passes through
    // unchanged. Only the edge is scaled, so edges already given in landscape pixels must not come
    // through here.
    for (const auto &[nome, esquerda] : celulas)
        r.emplace_back(QString::fromUtf8(nome), EscalaPaisagem(esquerda));
    return r;
}

TfrlDANFeRLFolha::TGeometria GeometriaPaisagem()
{
    TfrlDANFeRLFolha::TGeometria g;
    // These values are handed to the base class before any band exists, so they have to agree with
    // what the Criar methods build later.
    g.larguraBanda = kLarguraPaisagem;
    // The same 105 pixels are the height of the three boxes in CriarEmitente and are added again
    // in AjustarAlturaLinhas. Changing one of them means changing all.
    g.alturaEmitente = 105;
    g.tagValor = kTagValorPaisagem;
    g.pixelsValor = 9;
    g.serieComZeros = false;
    g.textoAVista = QStringLiteral("PAGAMENTO À VISTA");
    g.sufixoPortal = QStringLiteral(" ou no site da Sefaz autorizadora");
    // Fifteen is three rows of five, exactly the cells that quadroGrade creates for instalments
    // and for payments. A higher limit would ask for controls that do not exist.
    g.maximoDuplicatas = 15;
    g.maximoPagamentos = 15;
    g.celulasPorLinha = 5;
    return g;
}

} // namespace

// Construction --------------------------------------------------------------------------------

TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem() : TfrlDANFeRLFolha(GeometriaPaisagem())
{
    // The orientation is set before the report is configured and before any band is added.
    RLNFe.SetLandscape(true);
    ConfigurarRelatorio(QStringLiteral("Danfe Paisagem"), 336, kLarguraPaisagem);

    CriarCanhoto();
    CriarEmitente();
    CriarQuadros();
    CriarItens();
    CriarRodape();
    // The events are connected after all the Criar methods, when the bands and controls they
    // concern exist.
    LigarEventos();

    // The handlers capture this, so the form has to outlive the report run that calls them.
    rlbItens->AfterPrint = [this](TRLBand &) { rlbItensAfterPrint(); };
    RLBandInfAd->AfterPrint = [this](TRLBand &) { RLMemoInfAdAfterPrint(); };
    // The footers of page 1 print on page 1 only.
    rlbISSQN->AfterPrint = [](TRLBand &banda) { banda.Visible = false; };
    // Hiding the band after it has printed keeps it off the following pages. The watermark leaves
    // the place computed for page 1 at the same moment and stays at 250 from then on.
    rlbDadosAdicionais->AfterPrint = [this](TRLBand &banda) {
        banda.Visible = false;
        RLNFe.Watermark.Top = 250;
    };
}

TRLAngleLabel *TfrlDANFeRLPaisagem::Girado(TRLContainer &dono, const QString &nome, int esquerda,
                                           int topo, int largura, int altura, const QString &texto,
                                           int pixels, bool negrito)
{
    // The name may be empty, as it is for the strip titles, which are reached through faixas_
    // instead. Text is centred both ways at first; the long stub texts are switched to left
    // alignment by their caller.
    auto *l = Novo<TRLAngleLabel>(dono, nome);
    l->Left = esquerda;
    l->Top = topo;
    l->Width = largura;
    l->Height = altura;
    l->Caption = texto;
    l->Font = FonteRL(QStringLiteral("Arial"), pixels, negrito);
    l->Alignment = TRLAlignment::Center;
    l->Layout = TRLLayout::Center;
    return l;
}

TfrlDANFeRLPaisagem::TFaixaTitulo &TfrlDANFeRLPaisagem::FaixaTitulo(TRLBand *banda,
                                                                    const QStringList &titulos)
{
    // The list must hold at least one title, since its size divides the strip's width. The box
    // made here is provisional in height; DimensionarFaixa or the additional data code sets the
    // real one.
    TFaixaTitulo f;
    f.banda = banda;
    f.moldura = Retangulo(*banda, 0, 0, kFaixaPaisagem + 1, 30);
    // The 30 pixels inside the frame are shared out: one title gets all of them, two get 15 each
    // and start at 1 and 16.
    const int largura = (kFaixaPaisagem - 2) / int(titulos.size());
    for (int i = 0; i < titulos.size(); ++i) {
        TRLAngleLabel *l =
            Girado(*banda, QString(), 1 + i * largura, 1, largura, 27, titulos[i], 8, true);
        l->Tag = kTagTituloPaisagem;
        f.titulos.push_back(l);
    }
    faixas_.push_back(std::move(f));
    return faixas_.back();
}

// The strip of the band's box: from `topo`, `altura` high; its titles from 1 pixel below the
// top, 3 pixels shorter than the box.
void TfrlDANFeRLPaisagem::DimensionarFaixa(TRLBand *banda, int topo, int altura)
{
    // The strip is found by its band, and a band without one is left alone. A box 61 high from the
    // top gives titles at 1 with a height of 58. The lower limit of 1 keeps the height positive
    // for very low boxes.
    for (TFaixaTitulo &f : faixas_) {
        if (f.banda != banda)
            continue;
        f.moldura->Top = topo;
        f.moldura->Height = altura;
        for (TRLAngleLabel *t : f.titulos) {
            t->Top = topo + 1;
            t->Height = std::max(1, altura - 3);
        }
    }
}

void TfrlDANFeRLPaisagem::CriarCanhoto()
{
    // The stub and the separator are two panels on the same side. PosicionarCanhoto moves them
    // together and RemoverCanhoto adds up their widths, so both must exist before preparation.
    pnlCanhoto = RLNFe.AddPanel(TRLPanelAlign::Left);
    pnlCanhoto->Width = kLarguraCanhotoPaisagem;
    pnlDivisao = RLNFe.AddPanel(TRLPanelAlign::Left);
    pnlDivisao->Width = kLarguraDivisaoPaisagem;
    TRLPanel &p = *pnlCanhoto;
    const int h = kAlturaUtilPaisagem;
    controles_.insert(QStringLiteral("rliCanhoto"), Retangulo(p, 0, 0, kLarguraCanhotoPaisagem, h));
    // The note's number at the top end, above the cross line at 138.
    Girado(p, QStringLiteral("rllNFe"), 2, 2, 17, 134, QStringLiteral("NF-e"), 13);
    // The number and series start empty, next to the fixed "NF-e". AplicarFormularioContinuo hides
    // only that fixed text, so these two can still print on preprinted paper.
    Girado(p, QStringLiteral("rllNumNF0"), 19, 2, 18, 134, QString(), 13, true);
    Girado(p, QStringLiteral("rllSERIE0"), 37, 2, 18, 134, QString(), 13);
    controles_.insert(QStringLiteral("rliCanhoto3"), LinhaH(p, 0, 138, kLarguraCanhotoPaisagem));
    // The long separator (placed by the preparation) and the short cross line at 617.
    controles_.insert(QStringLiteral("rliCanhoto1"), LinhaV(p, 25, 138, h - 138));
    // The cross line closes the signature field: its caption runs from 140 to 615, and the date
    // caption starts at 619 and ends at 739, both two pixels clear of the line.
    controles_.insert(QStringLiteral("rliCanhoto2"),
                      LinhaH(p, 25, 617, kLarguraCanhotoPaisagem - 25));
    TRLAngleLabel *frase =
        Girado(p, QStringLiteral("rllRecebemosDe"), 2, 140, 11, h - 142, kRecebemosDePaisagem, 7);
    // The sentence carries its own tag, neither 0 nor a value tag, so AplicarFontes may change its
    // family but not its size.
    frase->Tag = kTagCanhotoPaisagem;
    frase->Alignment = TRLAlignment::Left;
    TRLAngleLabel *resumo =
        Girado(p, QStringLiteral("rllResumo"), 13, 140, 11, h - 142, QString(), 8);
    resumo->Alignment = TRLAlignment::Left;
    TRLAngleLabel *identificacao =
        Girado(p, QStringLiteral("rllIdentificacao"), 28, 140, 11, 617 - 142,
               QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 7);
    identificacao->Tag = kTagRotuloPaisagem;
    identificacao->Alignment = TRLAlignment::Left;
    TRLAngleLabel *data = Girado(p, QStringLiteral("rllDataRecebimento"), 28, 619, 11, h - 621,
                                 QStringLiteral("DATA DE RECEBIMENTO"), 7);
    data->Tag = kTagRotuloPaisagem;
    data->Alignment = TRLAlignment::Left;

    TRLDraw *pontilhado = LinhaV(*pnlDivisao, kLarguraDivisaoPaisagem / 2, 0, h);
    pontilhado->Dotted = true;
    controles_.insert(QStringLiteral("rliDivisao"), pontilhado);
}

void TfrlDANFeRLPaisagem::CriarEmitente()
{
    rlbEmitente = RLNFe.AddBand(TRLBandType::Header);
    TRLBand &b = *rlbEmitente;
    // This height is provisional; AjustarAlturaLinhas replaces it with one derived from the
    // configured row height.
    b.Height = 170;
    // The key box, 387 pixels wide at the right.
    const int k = kLarguraPaisagem - 387;
    using D = TDesenho;
    // The three boxes lie side by side with two pixels between them: 0 to 465, 467 to 609 and 611
    // to 998. In the key box rllXmotivo covers the place of rlbCodigoBarras, and rlbCodigoBarrasFS
    // that of the two consultation lines, so each of those pairs can be read only if one of its
    // members is hidden.
    CriarDesenhos(
        b,
        {// Emitter box.
         {D::Caixa, "rliEmitente", 0, 0, 465, 105},
         {D::Imagem, "rliLogo", 8, 16, 89, 81},
         {D::Memo, "rlmEmitente", 116, 12, 342, 26, "", kTagEmitentePaisagem, 13, true,
          TRLAlignment::Center},
         {D::Memo, "rlmEndereco", 116, 38, 342, 24, "", kTagEnderecoPaisagem, 11, true,
          TRLAlignment::Center},
         // DANFE box.
         {D::Caixa, "rliDANFE", 467, 0, 142, 105},
         {D::Texto, "rllDANFE", 469, 2, 138, 0, "DANFE", 0, 16, true, TRLAlignment::Center},
         {D::Texto, "rllDocumento1", 469, 20, 138, 0, "DOCUMENTO AUXILIAR DA", 0, 9, true,
          TRLAlignment::Center},
         {D::Texto, "rllDocumento2", 469, 30, 138, 0, "NOTA FISCAL ELETRÔNICA", 0, 9, true,
          TRLAlignment::Center},
         {D::Texto, "rllTipoEntrada", 474, 43, 90, 0, "0 - ENTRADA", 0, 11},
         {D::Texto, "rllTipoSaida", 474, 56, 90, 0, "1 - SAÍDA", 0, 11},
         {D::Caixa, "rliEntradaSaida", 570, 44, 25, 25},
         {D::Texto, "rllEntradaSaida", 570, 47, 25, 0, "", 0, 16, true, TRLAlignment::Center},
         {D::Texto, "rllNumNF1", 469, 70, 138, 0, "", 0, 11, true, TRLAlignment::Center},
         {D::Texto, "rllSERIE1", 469, 80, 138, 0, "", 0, 12, false, TRLAlignment::Center},
         {D::Pagina, "rliFolha", 469, 92, 138, 12, "FL. ", 0, 11, false, TRLAlignment::Center},
         // Key box.
         {D::Caixa, "rliChave", k, 0, 387, 105},
         {D::Texto, "rllXmotivo", k + 2, 8, 383, 0, "", 0, 19, true, TRLAlignment::Center, true},
         {D::Barras, "rlbCodigoBarras", k + 14, 4, 359, 34},
         {D::Horizontal, "rliChave2", k, 40, 387, 0},
         {D::Texto, "rllChaveAcesso", k + 4, 42, 200, 0, "CHAVE DE ACESSO", kTagRotuloPaisagem, 7},
         {D::Texto, "rllChave", k + 4, 51, 379, 0, "", 0, 11, true, TRLAlignment::Center},
         {D::Horizontal, "rliChave3", k, 66, 387, 0},
         {D::Texto, "rllDadosVariaveis1a", k + 2, 71, 383, 0,
          "Consulta de autenticidade no portal nacional da NF-e", 0, 11, false,
          TRLAlignment::Center},
         {D::Texto, "rllDadosVariaveis1b", k + 2, 86, 383, 0, "", 0, 11, false,
          TRLAlignment::Center},
         {D::Barras, "rlbCodigoBarrasFS", k + 14, 70, 359, 32, "", 0, 0, false, TRLAlignment::Left,
          false, true}});

    // Operation and registration rows (placed by AjustarAlturaLinhas).
    TRLLabel *protocolo =
        LinhaQuadro(&b, 107, 0,
                    {{QStringLiteral("NATUREZA DA OPERAÇÃO|rllNatOperacao"), 0},
                     {QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO|rllDadosVariaveis3"), k}})
            .celulas[1]
            .titulo;
    // The caption of the protocol cell is registered under a name of its own, because this cell's
    // heading, and not just its value, has to be reachable by name.
    controles_.insert(QStringLiteral("rllDadosVariaveis3_Descricao"), protocolo);
    // The last cell of both rows starts at 611, the left edge of the key box. RemoverCanhoto
    // counts on that when it widens the last cell of each header row by the same amount as the
    // box.
    LinhaQuadro(&b, 107, 1,
                {{QStringLiteral("INSCRIÇÃO ESTADUAL|rllInscricaoEstadual"), 0},
                 {QStringLiteral("INSC. ESTADUAL DO SUBST. TRIBUTÁRIO|rllInscrEstSubst"), 333},
                 {QStringLiteral("CNPJ|rllCNPJ"), k}});
}

void TfrlDANFeRLPaisagem::CriarQuadros()
{
    rlbDestinatario = RLNFe.AddBand(TRLBandType::Title);
    FaixaTitulo(rlbDestinatario, {QStringLiteral("DESTINATÁRIO"), QStringLiteral("/ REMETENTE")});
    // The arguments are the band, the top of the block, the row's index within it and the cells.
    // The three rows share the last edge, 612, so their date and time cells form one column.
    LinhaQuadro(rlbDestinatario, 0, 0,
                CelulasPaisagem({{"NOME / RAZÃO SOCIAL|rllDestNome", 0},
                                 {"CNPJ / CPF|rllDestCNPJ", 438},
                                 {"DATA DA EMISSÃO|rllEmissao", 612}}));
    LinhaQuadro(rlbDestinatario, 0, 1,
                CelulasPaisagem({{"ENDEREÇO|rllDestEndereco", 0},
                                 {"BAIRRO / DISTRITO|rllDestBairro", 340},
                                 {"CEP|rllDestCEP", 530},
                                 {"DATA SAÍDA / ENTRADA|rllSaida", 612}}));
    LinhaQuadro(rlbDestinatario, 0, 2,
                CelulasPaisagem({{"MUNICÍPIO|rllDestCidade", 0},
                                 {"FONE / FAX|rllDestFone", 290},
                                 {"UF|rllDestUF", 430},
                                 {"INSCRIÇÃO ESTADUAL|rllDestIE", 465},
                                 {"HORA DA SAÍDA|rllHoraSaida", 612}}));

    // Pick-up and delivery: two rows; their values take the recipient name's font.
    const auto local = [&](TRLBand *&banda, const QString &titulo, const QString &p) {
        banda = RLNFe.AddBand(TRLBandType::Title);
        FaixaTitulo(banda, {QStringLiteral("INFORMAÇÕES"), titulo});
        // The prefix tells the two blocks apart: "CNPJ / CPF" with "CNPJ" becomes "CNPJ /
        // CPF|rllRetCNPJ" for pick-up and "CNPJ / CPF|rllEntCNPJ" for delivery.
        // AjustarAlturaLinhas puts the same names together again, so suffixes must match its list.
        const auto celula = [&](const char *rotulo, const char *valor, int esquerda) {
            return std::pair<QString, int>(
                QString::fromUtf8(rotulo) + u'|' + p + QString::fromLatin1(valor), esquerda);
        };
        for (TLinha *l :
             {&LinhaQuadro(banda, 0, 0,
                           {celula("NOME / RAZÃO SOCIAL", "Nome", kFaixaPaisagem),
                            celula("CNPJ / CPF", "CNPJ", 560),
                            celula("INSCRIÇÃO ESTADUAL", "IE", 700),
                            celula("TELEFONE / FAX", "Fone", 850)}),
              &LinhaQuadro(banda, 0, 1,
                           {celula("ENDEREÇO", "Endereco", kFaixaPaisagem),
                            celula("BAIRRO / DISTRITO", "Bairro", 480), celula("CEP", "CEP", 700),
                            celula("MUNICÍPIO", "Cidade", 770), celula("UF", "UF", 950)})})
            for (TCelula &c : l->celulas)
                c.valor->Tag = kTagLocalPaisagem;
    };
    local(rlbRetirada, QStringLiteral("DE RETIRADA"), QStringLiteral("rllRet"));
    local(rlbEntrega, QStringLiteral("DE ENTREGA"), QStringLiteral("rllEnt"));

    // Invoice: captions at the top of the box, values at its bottom.
    rlbFaturaReal = RLNFe.AddBand(TRLBandType::Title);
    // This strip has a single title, which takes the full inner width. The box's height of 34 is
    // what a row height of 30 gives in AjustarAlturaLinhas.
    FaixaTitulo(rlbFaturaReal, {QStringLiteral("FATURA")});
    controles_.insert(
        QStringLiteral("rliFatura"),
        Retangulo(*rlbFaturaReal, kFaixaPaisagem, 0, kLarguraPaisagem - kFaixaPaisagem, 34));
    {
        const char *titulos[] = {"PAGAMENTO", "NÚMERO", "VALOR ORIGINAL", "VALOR DESCONTO",
                                 "VALOR LÍQUIDO"};
        const int esquerdas[] = {kFaixaPaisagem + 2, 264, 439, 541, 652};
        for (int i = 0; i < 5; ++i) {
            Rotulo(*rlbFaturaReal, QStringLiteral("rllFaturaTitulo%1").arg(i), esquerdas[i], 1, 100,
                   QString::fromUtf8(titulos[i]), kTagRotuloPaisagem, 7);
            Rotulo(*rlbFaturaReal, QStringLiteral("rllFatura%1").arg(i), esquerdas[i], 18, 180,
                   QString(), kTagValorPaisagem, 9, true);
        }
    }

    // Instalments and payments: 15 cells, five to a row.
    const auto quadroGrade = [&](TRLBand *&banda, const QString &chave, const QString &titulo,
                                 const QStringList &colunas, const QStringList &nomes, int base) {
        banda = RLNFe.AddBand(TRLBandType::Title);
        TRLAngleLabel *girado = FaixaTitulo(banda, {titulo}).titulos.front();
        // The keys with a # are how DimensionarGrade finds the title again; the frame and dividers
        // follow the same pattern. Renaming the pattern here breaks the resizing.
        controles_.insert(chave + QStringLiteral("#titulo"), girado);
        controles_.insert(chave + QStringLiteral("#moldura"),
                          Retangulo(*banda, 0, 0, kLarguraPaisagem, 27));
        // 966 / 5 gives 193, so the dividers stand at 32, 225, 418, 611 and 804. The pixel lost in
        // the division leaves the last cell ending at 997, on the right border.
        const int largura = (kLarguraPaisagem - kFaixaPaisagem) / 5;
        for (int d = 0; d < 5; ++d)
            controles_.insert(chave + QStringLiteral("#divisor%1").arg(d + 1),
                              LinhaV(*banda, kFaixaPaisagem + d * largura, 0, 27));
        const int nColunas = int(colunas.size());
        // The row index -1 asks for the column headings of cell g, and 0 to 2 for a value row.
        // Headings have no name, as nothing looks them up later.
        const auto celula = [&](int g, int r, const QString &sufixo) {
            const int x = kFaixaPaisagem + g * largura;
            for (int c = 0; c < nColunas; ++c) {
                const bool ultimo = c == nColunas - 1;
                // The offsets inside a cell depend on having three columns (number, due date,
                // amount) or two (description, amount). Any other number of columns would not fit
                // these lists.
                const int esquerda =
                    nColunas == 3 ? x + QList<int>{3, 64, 122}[c] : x + QList<int>{3, 112}[c];
                // The last column takes what is left up to 3 pixels before the cell's end: 193 - 3
                // - 122 = 68 for an instalment's amount, 193 - 3 - 112 = 78 for a payment's.
                const int w = ultimo ? x + largura - 3 - esquerda : (nColunas == 3 ? 58 : 106);
                const TRLAlignment a = ultimo ? TRLAlignment::Right : TRLAlignment::Left;
                if (r < 0)
                    Rotulo(*banda, QString(), esquerda, 1, w, colunas[c], kTagRotuloPaisagem, 7,
                           true, a);
                else
                    Rotulo(*banda, nomes[c] + sufixo, esquerda, 12 + r * 12, w, QString(),
                           kTagValorPaisagem, 9, false, a)
                        ->Height = 12;
            }
        };
        for (int g = 0; g < 5; ++g)
            celula(g, -1, QString());
        // Filling runs along the row first. Index 7 is cell 2 of row 1, so it starts at 32 + 2 *
        // 193 = 418 with its top at 24. It is called rllFatNum8 for instalments, counted from 1,
        // but RLPagValor7 for payments, counted from 0.
        for (int i = 0; i < 15; ++i)
            celula(i % 5, i / 5, QString::number(i + base));
        banda->Height = 28;
    };
    quadroGrade(
        rlbFatura, QStringLiteral("DUPLICATAS"), QStringLiteral("DUPLICATA"),
        {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")},
        {QStringLiteral("rllFatNum"), QStringLiteral("rllFatData"), QStringLiteral("rllFatValor")},
        1);
    quadroGrade(rlbPagamentoReal, QStringLiteral("PAGAMENTO"), QStringLiteral("PAGAMENTO"),
                {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")},
                {QStringLiteral("RLPagDescricao"), QStringLiteral("RLPagValor")}, 0);

    rlbImposto = RLNFe.AddBand(TRLBandType::Title);
    FaixaTitulo(rlbImposto, {QStringLiteral("CÁLCULO"), QStringLiteral("DO IMPOSTO")});
    LinhaQuadro(rlbImposto, 0, 0,
                {{QStringLiteral("BASE DE CÁLCULO DO ICMS|rllBaseICMS"), kFaixaPaisagem},
                 {QStringLiteral("VALOR DO ICMS|rllValorICMS"), 182},
                 {QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO|rllBaseICMSST"), 334},
                 {QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO|rllValorICMSST"), 486},
                 {QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS|rllTotalTributos"), 638},
                 {QStringLiteral("VALOR TOTAL DOS PRODUTOS|rllTotalProdutos"), 789}});
    LinhaQuadro(rlbImposto, 0, 1,
                {{QStringLiteral("VALOR DO FRETE|rllValorFrete"), kFaixaPaisagem},
                 {QStringLiteral("VALOR DO SEGURO|rllValorSeguro"), 182},
                 {QStringLiteral("DESCONTO|rllDescontos"), 334},
                 {QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS|rllAcessorias"), 486},
                 {QStringLiteral("VALOR DO IPI|rllValorIPI"), 638},
                 {QStringLiteral("VALOR TOTAL DA NOTA|rllTotalNF"), 789}});
    ValoresADireita();
    {
        // The fill stays a pixel inside the total's cell: from 790, 207 wide, it stops at 997. It
        // is created after the cells, so it is then put behind the texts it would otherwise cover.
        TRLDraw *cinza = FundoCinza(Retangulo(*rlbImposto, 790, 0, kLarguraPaisagem - 791, 29));
        controles_.insert(QStringLiteral("rliTotalNFCinza"), cinza);
        AtrasDosTextos(*rlbImposto, cinza);
    }

    rlbTransp = RLNFe.AddBand(TRLBandType::Title);
    FaixaTitulo(rlbTransp, {QStringLiteral("TRANSPORTADOR"), QStringLiteral("VOL. TRANSP.")});
    LinhaQuadro(rlbTransp, 0, 0,
                CelulasPaisagem({{"RAZÃO SOCIAL|rllTransNome", 0},
                                 {"FRETE POR CONTA|rllTransModFrete", 250},
                                 {"CÓDIGO ANTT|rllTransCodigoANTT", 385},
                                 {"PLACA DO VEÍCULO|rllTransPlaca", 470},
                                 {"UF|rllTransUFPlaca", 555},
                                 {"CNPJ / CPF|rllTransCNPJ", 590}}));
    LinhaQuadro(rlbTransp, 0, 1,
                CelulasPaisagem({{"ENDEREÇO|rllTransEndereco", 0},
                                 {"MUNICÍPIO|rllTransCidade", 385},
                                 {"UF|rllTransUF", 555},
                                 {"INSCRIÇÃO ESTADUAL|rllTransIE", 590}}));
    LinhaQuadro(rlbTransp, 0, 2,
                CelulasPaisagem({{"QUANTIDADE|rllTransQTDE", 0},
                                 {"ESPÉCIE|rllTransEspecie", 90},
                                 {"MARCA|rllTransMarca", 230},
                                 {"NUMERAÇÃO|rllTransNumeracao", 370},
                                 {"PESO BRUTO (Kg)|rllTransPesoBruto", 480},
                                 {"PESO LÍQUIDO (Kg)|rllTransPesoLiq", 610}}));
    // Quantity and weights are figures, so they are aligned at the right. Values are fetched by
    // name here because LinhaQuadro creates them without that choice.
    for (const char *n : {"rllTransQTDE", "rllTransPesoBruto", "rllTransPesoLiq"})
        Valor(QString::fromLatin1(n))->Alignment = TRLAlignment::Right;

    rlbCanceladaDenegada = RLNFe.AddBand(TRLBandType::ColumnHeader);
    rlbCanceladaDenegada->Height = 28;
    Faixa(Rotulo(*rlbCanceladaDenegada, QStringLiteral("rllCanceladaDenegada"), 0, 2,
                 kLarguraPaisagem, QString(), 0, 16, true, TRLAlignment::Center));
    // The cancellation and contingency notices are bands of their own with fixed heights.
    // PosicionarMarcaDagua counts them when visible, because they push the items header down.
    rlbAvisoContingencia = RLNFe.AddBand(TRLBandType::ColumnHeader);
    rlbAvisoContingencia->Height = 40;
    Faixa(Rotulo(*rlbAvisoContingencia, QStringLiteral("rllAvisoContingencia"), 0, 2,
                 kLarguraPaisagem, QString(), 0, 13, true, TRLAlignment::Center));
    Rotulo(*rlbAvisoContingencia, QStringLiteral("rllContingencia"), 0, 27, kLarguraPaisagem,
           QString(), 0, 9);
}

void TfrlDANFeRLPaisagem::CriarItens()
{
    rlbCabecalhoItens = RLNFe.AddBand(TRLBandType::ColumnHeader);
    TRLBand &h = *rlbCabecalhoItens;
    h.Height = 35;
    Rotulo(h, QStringLiteral("rlsTituloItens"), 0, 0, kLarguraPaisagem,
           QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), kTagTituloPaisagem, 7, true);
    // The grey area is one pixel lower than the frame added after it, so the frame's bottom line
    // stays free. RemoverCanhoto widens both by name.
    controles_.insert(QStringLiteral("rliCabecalhoItensCinza"),
                      FundoCinza(Retangulo(h, 0, 10, kLarguraPaisagem, 24)));
    controles_.insert(QStringLiteral("rliCabecalhoItens"),
                      Retangulo(h, 0, 10, kLarguraPaisagem, 25));
    const auto legenda = [&](const QString &nome, const QString &texto, int esquerda, int topo,
                             int largura) {
        TRLLabel *l = Rotulo(h, nome, esquerda, topo, largura, texto, kTagRotuloPaisagem, 7, false,
                             TRLAlignment::Center);
        l->Height = 8;
        return l;
    };
    // Left half: code, EAN, description (arranged by ConfigurarColunasItens).
    legenda(QStringLiteral("lblCodigo"), QString(), 1, 13, 54);
    legenda(QStringLiteral("lblCodigo2"), QString(), 1, 20, 54);
    legenda(QStringLiteral("lblEAN"), QStringLiteral("EAN"), 58, 18, 68);
    legenda(QStringLiteral("lblDescricao"), QString(), 130, 18, 229);
    legenda(QStringLiteral("lblDescricao2"), QString(), 130, 25, 229);
    controles_.insert(QStringLiteral("rliCabecalhoCodigo"), LinhaV(h, 56, 10, 25));
    controles_.insert(QStringLiteral("rliCabecalhoEAN"), LinhaV(h, 128, 10, 25));
    // Right half: its columns from its left edge.
    const int x0 = kMetadeDireitaPaisagem;
    // Everything made in this loop is collected in cabecalhoDireita_, because RemoverCanhoto moves
    // the right half as a block. A control left out would stay behind when the stub goes.
    for (int c = 0; c < pFimPaisagem; ++c) {
        const int esquerda = x0 + kInicioColunaPaisagem[c] + 1;
        const int largura = kInicioColunaPaisagem[c + 1] - kInicioColunaPaisagem[c] - 2;
        if (kSuperioresPaisagem[c])
            cabecalhoDireita_.push_back(legenda(QStringLiteral("lblSup%1").arg(c),
                                                QString::fromUtf8(kSuperioresPaisagem[c]), esquerda,
                                                12, c == pAliqICMS ? 2 * largura + 2 : largura));
        // With an upper label, or under the shared "ALÍQUOTAS", the lower text goes to 20. A
        // heading of a single line, such as NCM, sits at 18, in the middle of the box.
        cabecalhoDireita_.push_back(
            legenda(QStringLiteral("lblInf%1").arg(c), QString::fromUtf8(kInferioresPaisagem[c]),
                    esquerda, kSuperioresPaisagem[c] || c == pAliqIPI ? 20 : 18, largura));
        // The divider between the two rates starts at 20, under the horizontal line, so that it
        // does not cut through "ALÍQUOTAS" above; the others run the full height from 10 to 35.
        const int topo = c == pAliqIPI ? 20 : 10;
        // The first divider is drawn one pixel to the left, at 362, which is the end of the left
        // half; the others stand on their column's edge.
        TRLDraw *divisor =
            LinhaV(h, x0 + kInicioColunaPaisagem[c] - (c == 0 ? 1 : 0), topo, 35 - topo);
        controles_.insert(QStringLiteral("rliCabecalho%1").arg(c), divisor);
        cabecalhoDireita_.push_back(divisor);
    }
    {
        TRLDraw *aliquotas =
            LinhaH(h, x0 + kInicioColunaPaisagem[pAliqICMS], 20,
                   kInicioColunaPaisagem[pFimPaisagem] - kInicioColunaPaisagem[pAliqICMS]);
        controles_.insert(QStringLiteral("rliAliquotas"), aliquotas);
        cabecalhoDireita_.push_back(aliquotas);
    }

    subItens = RLNFe.AddSubDetail();
    rlbItens = subItens->AddBand(TRLBandType::Detail);
    TRLBand &r = *rlbItens;
    r.Height = 11;
    // The shading of a row is an opaque label created before the texts. There are two of them
    // because RemoverCanhoto treats the halves differently: the left one grows, the right one
    // moves.
    auto *fundo = Novo<TRLLabel>(r, QStringLiteral("rlbFundoItem"));
    fundo->Width = kFimMetadeEsquerdaPaisagem;
    fundo->Height = 11;
    fundo->Transparent = false;
    fundo->Visible = false;
    auto *fundoDireita = Novo<TRLLabel>(r, QStringLiteral("rlbFundoItemDireita"));
    fundoDireita->Left = kMetadeDireitaPaisagem;
    fundoDireita->Width = kLarguraPaisagem - kMetadeDireitaPaisagem;
    fundoDireita->Height = 11;
    fundoDireita->Transparent = false;
    fundoDireita->Visible = false;
    itemDireita_.push_back(fundoDireita);
    const auto memo = [&](const QString &nome, int esquerda, int largura, TRLAlignment a) {
        return MemoLinha(r, nome, esquerda, 0, largura, a, kTagItemPaisagem);
    };
    memo(QStringLiteral("rlmCodProd"), 1, 54, TRLAlignment::Left);
    // The barcode number stays on one line; wrapping it would make the row higher.
    memo(QStringLiteral("rlmEAN"), 58, 68, TRLAlignment::Left)->WordWrap = false;
    memo(QStringLiteral("rlmDescricao"), 130, 208, TRLAlignment::Left);
    // Each vertical goes into verticaisItem_ as well as the name table, so that
    // rlbItensBeforePrint can have all of them stretched to the height of the row.
    const auto vertical = [&](const QString &nome, int esquerda) {
        TRLDraw *d = LinhaV(r, esquerda, 0, 11);
        controles_.insert(nome, d);
        verticaisItem_.push_back(d);
        return d;
    };
    vertical(QStringLiteral("rliItemEsq"), 0);
    vertical(QStringLiteral("rliItemCodigo"), 56);
    vertical(QStringLiteral("rliItemEAN"), 128);
    for (int c = 0; c < pFimPaisagem; ++c) {
        const int esquerda = x0 + kInicioColunaPaisagem[c] + 1;
        // The text starts one pixel after its divider and stops two before the next. For NCM that
        // is 364 to 406, with the next divider at 408.
        const int largura = kInicioColunaPaisagem[c + 1] - kInicioColunaPaisagem[c] - 3;
        const bool numero = c >= pQuantidade;
        TRLMemo *m = memo(QString::fromLatin1(kValoresPaisagem[c]), esquerda, largura,
                          numero ? TRLAlignment::Right : TRLAlignment::Center);
        // NCM, CST and CFOP may continue on a second line; units and figures may not, since a
        // broken number could be misread.
        m->WordWrap = c <= pCFOP;
        itemDireita_.push_back(m);
        itemDireita_.push_back(vertical(QStringLiteral("rliItem%1").arg(c),
                                        x0 + kInicioColunaPaisagem[c] - (c == 0 ? 1 : 0)));
    }
    // The right border belongs to the moving half too, so it travels from 997 to the new edge
    // along with the columns.
    itemDireita_.push_back(vertical(QStringLiteral("rliItemDir"), kLarguraPaisagem - 1));
    controles_.insert(QStringLiteral("rliItemBaixo"), LinhaH(r, 0, 10, kLarguraPaisagem));

    // The additional product information is a second detail band of the same sub-detail, with its
    // own borders. Its bottom line is measured by RLMemoInfAdAfterPrint and widened separately in
    // RemoverCanhoto.
    RLBandInfAd = subItens->AddBand(TRLBandType::Detail);
    RLBandInfAd->Height = 11;
    auto *inf = Novo<TRLMemo>(*RLBandInfAd, QStringLiteral("rlmInfAdProd"));
    inf->Left = 3;
    inf->Top = 0;
    inf->Width = kLarguraPaisagem - 6;
    inf->Tag = kTagItemPaisagem;
    inf->Font = FonteRL(QStringLiteral("Arial"), 8);
    controles_.insert(QStringLiteral("rliInfAdEsq"), LinhaV(*RLBandInfAd, 0, 0, 11));
    controles_.insert(QStringLiteral("rliInfAdDir"),
                      LinhaV(*RLBandInfAd, kLarguraPaisagem - 1, 0, 11));
    controles_.insert(QStringLiteral("rliInfAdBaixo"),
                      LinhaH(*RLBandInfAd, 0, 10, kLarguraPaisagem));

    CriarContinuacao(kLarguraPaisagem, kTagRotuloPaisagem, kTagMemoPaisagem);
}

void TfrlDANFeRLPaisagem::CriarRodape()
{
    rlbISSQN = RLNFe.AddBand(TRLBandType::Footer);
    FaixaTitulo(rlbISSQN, {QStringLiteral("ISSQN")});
    LinhaQuadro(rlbISSQN, 0, 0,
                CelulasPaisagem({{"INSCRIÇÃO MUNICIPAL|rllISSQNInscricao", 0},
                                 {"VALOR TOTAL DOS SERVIÇOS|rllISSQNValorServicos", 185},
                                 {"BASE DE CÁLCULO DO ISSQN|rllISSQNBaseCalculo", 370},
                                 {"VALOR DO ISSQN|rllISSQNValor", 555}}));
    // linhas_.back() is the ISSQN row added just above, so no other row may be created in between.
    // Cell 0 holds the registration number and keeps its left alignment; the three amounts are
    // aligned right.
    for (size_t i = 1; i < 4; ++i)
        linhas_.back().celulas[i].valor->Alignment = TRLAlignment::Right;

    rlbDadosAdicionais = RLNFe.AddBand(TRLBandType::Footer);
    rlbDadosAdicionais->AlignToBottom = true;
    TRLBand &b = *rlbDadosAdicionais;
    TFaixaTitulo &faixa = FaixaTitulo(&b, {QStringLiteral("DADOS"), QStringLiteral("ADICIONAIS")});
    const int caixa = 90;
    // The default box is 90 high. PrepararRelatorio repeats these distances (titles from 2, four
    // pixels shorter than the box) when it enlarges the box, so the two places must stay in step.
    faixa.moldura->Height = caixa;
    for (TRLAngleLabel *t : faixa.titulos) {
        t->Top = 2;
        t->Height = caixa - 4;
    }
    controles_.insert(QStringLiteral("rliDadosAdicionais"),
                      Retangulo(b, 0, 0, kLarguraPaisagem, caixa));
    const int divisor = 640;
    controles_.insert(QStringLiteral("rliDadosAdicionaisDivisor"), LinhaV(b, divisor, 0, caixa));
    Rotulo(b, QStringLiteral("rllInformacoesComplementares"), kFaixaPaisagem + 3, 1, 300,
           QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), kTagRotuloPaisagem, 7);
    Rotulo(b, QStringLiteral("rllReservadoFisco"), divisor + 4, 1, 200,
           QStringLiteral("RESERVADO AO FISCO"), kTagRotuloPaisagem, 7);
    const auto memo = [&](const QString &nome, int esquerda, int largura) {
        auto *m = Novo<TRLMemo>(b, nome);
        m->Left = esquerda;
        m->Top = 11;
        m->Width = largura;
        m->Height = caixa - 13;
        m->AutoSize = false;
        m->Tag = kTagMemoPaisagem;
        m->Font = FonteRL(QStringLiteral("Times New Roman"), 12);
        return m;
    };
    // The left memo runs from 35 to 638 and the right one from 644 to 995, both leaving room
    // beside the divider at 640. Their height is fixed, because AutoSize is off.
    memo(QStringLiteral("rlmDadosAdicionais"), kFaixaPaisagem + 3, divisor - kFaixaPaisagem - 5);
    memo(QStringLiteral("rlmDadosFisco"), divisor + 4, kLarguraPaisagem - divisor - 7);
    // This hidden memo has the same width, tag and font as rlmDadosAdicionais, so a text measured
    // in it breaks into the same lines. If the visible memo's width or font changes, this one has
    // to follow.
    auto *medida = Novo<TRLMemo>(b, QStringLiteral("rlmDadosAdicionaisAuxiliar"));
    medida->Width = divisor - kFaixaPaisagem - 5;
    medida->Tag = kTagMemoPaisagem;
    medida->Font = FonteRL(QStringLiteral("Times New Roman"), 12);
    medida->Visible = false;
    TRLLabel *homologacao = Rotulo(b, QStringLiteral("rllHomologacao"), 0, 35, kLarguraPaisagem,
                                   QString(), 0, 19, true, TRLAlignment::Center);
    homologacao->FontColor = QColor(0x80, 0x80, 0x80);
    Rotulo(b, QStringLiteral("rllUsuario"), 0, caixa + 2, 600, QString(), 0, 7);
    Rotulo(b, QStringLiteral("rllSistema"), 600, caixa + 2, kLarguraPaisagem - 600, QString(), 0, 7,
           false, TRLAlignment::Right);
    // The 12 pixels below the box hold the line with the user and the system, which starts two
    // pixels under it.
    b.Height = caixa + 12;
}

// Preparation ---------------------------------------------------------------------------------

void TfrlDANFeRLPaisagem::RLNFeBeforePrint()
{
    PrepararRelatorio();
    // The title is the access key without its prefix. The test is needed because PrepararRelatorio
    // may return early, before there is an invoice to read the key from.
    if (NotaImpressa)
        RLNFe.Title = ChaveSemPrefixo(NotaImpressa->infNFe.Id);
}

void TfrlDANFeRLPaisagem::PrepararRelatorio()
{
    // When the base class declines, nothing further is touched. Past this point both the component
    // and the invoice are used without another check.
    if (!IniciarPreparacao())
        return;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TNFe &n = *NotaImpressa;

    CarregarLogoEMarcaDagua();
    PrepararTextosGerais();
    // The stub's long separator: 25 pixels from the strip's left edge with the summary, 15
    // without; the receiver's captions 3 pixels right of it.
    const int linha = d.ExibeResumoCanhoto ? 25 : 15;
    Controle(QStringLiteral("rliCanhoto1"))->Left = linha;
    TRLControl *cruzada = Controle(QStringLiteral("rliCanhoto2"));
    cruzada->Left = linha;
    // The cross line keeps its right end at the stub's edge: with the summary it is 57 - 25 = 32
    // wide, without it 57 - 15 = 42.
    cruzada->Width = kLarguraCanhotoPaisagem - linha;
    Controle(QStringLiteral("rllIdentificacao"))->Left = linha + 3;
    Controle(QStringLiteral("rllDataRecebimento"))->Left = linha + 3;

    AplicarStatus();
    ConfigurarColunasItens();
    AjustarColunasValores();
    // Item rows: 10 pixels in Courier New, else 11; EspacoEntreProdutos when above that + 2.
    const int base = d.Fonte().Nome == TNomeFonte::nfCourierNew ? 10 : 11;
    // A setting slightly above the base has no effect. With a base of 11, a value of 13 still
    // gives rows of 11 pixels, and 14 gives 14.
    alturaItem_ = d.EspacoEntreProdutos > base + 2 ? d.EspacoEntreProdutos : base;
    PosicionarCanhoto();
    // This comes after PosicionarCanhoto, which makes both panels visible. It hides controls
    // inside the panels, not the panels themselves.
    if (d.FormularioContinuo)
        AplicarFormularioContinuo();
    if (d.ExpandeLogoMarca) {
        auto *logo = ControleDe<TRLImage>(QStringLiteral("rliLogo"));
        // The enlarged logo takes the place of the name and address, so both are hidden first.
        // Starting at 8 with a width of 450, it ends at 458, inside the 465 pixel box.
        Controle(QStringLiteral("rlmEmitente"))->Visible = false;
        Controle(QStringLiteral("rlmEndereco"))->Visible = false;
        logo->Width = 450;
        TDFeReportFortes::DimensionarLogo(*logo, d.ExpandeLogoMarcaConfig());
    }

    PreencherFolha(true);

    QuantidadeItens = n.det.Count();
    // This has to follow PreencherFolha, because the height is measured from the memo's text. The
    // memo can only grow: at least 77 gives the usual box of 11 + 77 + 2 = 90, while a measured
    // 140 gives a box of 153 and a band of 165.
    if (d.ExpandirDadosAdicionaisAuto) {
        auto *memo = ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
        memo->Height = std::max(memo->Height, memo->MeasureHeight(memo->Width));
        const int caixa = memo->Top + memo->Height + 2;
        for (const char *nome : {"rliDadosAdicionais", "rliDadosAdicionaisDivisor"})
            Controle(QString::fromLatin1(nome))->Height = caixa;
        // The tax authority's memo has no measurement of its own; it follows the height of the
        // left one.
        Controle(QStringLiteral("rlmDadosFisco"))->Height = memo->Height;
        for (TFaixaTitulo &f : faixas_) {
            if (f.banda != rlbDadosAdicionais)
                continue;
            f.moldura->Height = caixa;
            f.titulos.back()->Caption = QStringLiteral("ADIC.");
            for (TRLAngleLabel *t : f.titulos) {
                t->Top = 2;
                t->Height = caixa - 4;
            }
        }
        Controle(QStringLiteral("rllUsuario"))->Top = caixa + 2;
        Controle(QStringLiteral("rllSistema"))->Top = caixa + 2;
        rlbDadosAdicionais->Height = caixa + 12;
    }
    // The watermark comes last, since its place depends on the final heights and visibility of the
    // bands.
    PosicionarMarcaDagua();
}

void TfrlDANFeRLPaisagem::PosicionarCanhoto()
{
    // At the bottom (prRodape) the stub goes to the right edge; otherwise to the left.
    const TRLPanelAlign lado = DANFeComponente->PosCanhoto == TPosRecibo::prRodape
                                   ? TRLPanelAlign::Right
                                   : TRLPanelAlign::Left;
    // Both panels get the same side, so the dotted separator stays with the stub.
    pnlCanhoto->Align = pnlDivisao->Align = lado;
    pnlCanhoto->Visible = pnlDivisao->Visible = true;
}

void TfrlDANFeRLPaisagem::AplicarFormularioContinuo()
{
    // These are the frames, fixed captions and emitter data to be left out on continuous forms.
    // The filled-in values of the header are not listed, and a name without a control is skipped.
    for (const char *nome :
         {"rllRecebemosDe", "rllResumo",     "rllDataRecebimento", "rllIdentificacao",
          "rllNFe",         "rliCanhoto",    "rliCanhoto1",        "rliCanhoto2",
          "rliCanhoto3",    "rliDivisao",    "rliEntradaSaida",    "rllDANFE",
          "rllDocumento1",  "rllDocumento2", "rllTipoEntrada",     "rllTipoSaida",
          "rliLogo",        "rlmEmitente",   "rlmEndereco",        "rliEmitente",
          "rllChaveAcesso", "rliChave",      "rliChave2",          "rliChave3"})
        if (TRLControl *c = Controle(QString::fromLatin1(nome)))
            c->Visible = false;
}

void TfrlDANFeRLPaisagem::ConfigurarColunasItens()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const int largura = d.LarguraCodProd;
    // The code column fixes everything to its right. A width of 54 puts the divider at 56, the EAN
    // from 58 to 124, its divider at 126 and the description at 128.
    const int divisor = largura + 2;
    // Code: two lines below 91 pixels.
    auto *codigo = Valor(QStringLiteral("lblCodigo"));
    auto *codigo2 = Valor(QStringLiteral("lblCodigo2"));
    const QString texto = largura < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                                        : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    codigo->Left = codigo2->Left = 1;
    codigo->Width = codigo2->Width = largura;
    codigo->Top = 13;
    if (largura < 91) {
        // The text is cut at the slash, which goes to the second line: "CÓDIGO DO PROD." above and
        // "/ SERV." below. From 91 pixels the short text fits on one line, and from 114 the long
        // one is used.
        const int corte = texto.indexOf(QStringLiteral(" / "));
        codigo->Caption = texto.left(corte);
        codigo2->Caption = texto.mid(corte + 1);
        codigo2->Visible = true;
    } else {
        codigo->Caption = texto;
        codigo2->Visible = false;
        codigo->Top = 18;
    }
    ControleDe<TRLMemo>(QStringLiteral("rlmCodProd"))->Width = largura;
    Controle(QStringLiteral("rliCabecalhoCodigo"))->Left = divisor;
    Controle(QStringLiteral("rliItemCodigo"))->Left = divisor;

    // EAN: between the code and the description, only when shown.
    const bool ean = d.ExibeEAN();
    auto *lblEAN = Valor(QStringLiteral("lblEAN"));
    auto *rlmEAN = ControleDe<TRLMemo>(QStringLiteral("rlmEAN"));
    TRLControl *divEANCabecalho = Controle(QStringLiteral("rliCabecalhoEAN"));
    TRLControl *divEANItem = Controle(QStringLiteral("rliItemEAN"));
    // Heading, value and both dividers are switched together; leaving one out would print a stray
    // line or an empty column.
    for (TRLControl *c : {static_cast<TRLControl *>(lblEAN), static_cast<TRLControl *>(rlmEAN),
                          divEANCabecalho, divEANItem})
        c->Visible = ean;
    // The EAN column keeps a fixed width of 66 pixels whatever the code width is.
    const int larguraEAN = 126 - 54 - 6;
    lblEAN->Left = divisor + 2;
    lblEAN->Width = larguraEAN;
    divEANCabecalho->Left = lblEAN->Left + lblEAN->Width + 2;
    rlmEAN->Left = divisor + 2;
    rlmEAN->Width = larguraEAN;
    divEANItem->Left = rlmEAN->Left + rlmEAN->Width + 2;

    // Description.
    auto *descricao = Valor(QStringLiteral("lblDescricao"));
    auto *descricao2 = Valor(QStringLiteral("lblDescricao2"));
    auto *rlmDescricao = ControleDe<TRLMemo>(QStringLiteral("rlmDescricao"));
    // The description starts after the last visible divider, so it takes over the EAN's room when
    // that is hidden. With a code width of 54 its heading is 231 wide with the EAN and 301
    // without.
    const int inicioCabecalho = (ean ? divEANCabecalho->Left : divisor) + 2;
    descricao->Left = descricao2->Left = inicioCabecalho;
    descricao->Width = descricao2->Width = kFimMetadeEsquerdaPaisagem - 3 - inicioCabecalho;
    const QString textoDescricao = descricao->Width < 73
                                       ? QStringLiteral("DESCR. PROD. / SERV.")
                                       : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    // A wide code column can force this case: 160 pixels with the EAN shown leaves 125, so the
    // full text is split in two. Under 73 pixels the abbreviated text is used as well.
    if (descricao->Width < 129) {
        const int corte = textoDescricao.indexOf(QStringLiteral(" / "));
        descricao->Caption = textoDescricao.left(corte);
        descricao2->Caption = textoDescricao.mid(corte + 1);
        descricao2->Visible = true;
        descricao->Top = 13;
    } else {
        descricao->Caption = textoDescricao;
        descricao2->Visible = false;
        descricao->Top = 18;
    }
    // In both cases the value ends at 340, 22 pixels before the half's edge, while the heading
    // goes up to 359. For a code width of 54 the value is 212 wide with the EAN and 282 without.
    if (ean) {
        rlmDescricao->Left = divEANItem->Left + 2;
        rlmDescricao->Width = kFimMetadeEsquerdaPaisagem - 22 - rlmDescricao->Left;
    } else {
        rlmDescricao->Left = divisor + 2;
        rlmDescricao->Width = kFimMetadeEsquerdaPaisagem - divisor - 24;
    }
}

// Quantity, unit value and total share the discount column's room when it is hidden.
void TfrlDANFeRLPaisagem::AjustarColunasValores()
{
    const TNFe &n = *NotaImpressa;
    // The whole invoice's discount decides, not the single item's, so the column is either there
    // for all rows or for none.
    const bool desconto = DANFeComponente->ExibirDescAcrescItem(n.total.ICMSTot.vDesc.ToDouble());
    for (const QString &nome :
         {QStringLiteral("rliCabecalho%1").arg(pDesconto),
          QStringLiteral("rliItem%1").arg(pDesconto), QStringLiteral("txtValorDesconto"),
          QStringLiteral("lblSup%1").arg(pDesconto), QStringLiteral("lblInf%1").arg(pDesconto)})
        Controle(nome)->Visible = desconto;
    const int x0 = kMetadeDireitaPaisagem;
    // The positions handed to ColunasValores count from the right half's edge. The limit of 348 is
    // the pixel before the ICMS base column, and the fixed figures repeat the table's dividers at
    // 180 and 244.
    const int qLeft = kInicioColunaPaisagem[pQuantidade] - 1;
    const auto [qW, uDiv, uLeft, uW, tDiv, tLeft, tW] =
        ColunasValores(desconto, qLeft, 348, {51, 180, 182, 62, 244, 247, 43});
    // Positions are set from x0, not moved relative to where the control stands. Calling this
    // after RemoverCanhoto would put the columns back to their place on page 1.
    const auto coluna = [&](int c, int divisor, int esquerda, int largura) {
        // The quantity keeps its left divider, which is why its call passes 0 for it.
        if (c != pQuantidade) {
            Controle(QStringLiteral("rliCabecalho%1").arg(c))->Left = x0 + divisor;
            Controle(QStringLiteral("rliItem%1").arg(c))->Left = x0 + divisor;
        }
        Controle(QString::fromLatin1(kValoresPaisagem[c]))->Left = x0 + esquerda;
        Controle(QString::fromLatin1(kValoresPaisagem[c]))->Width = largura;
        for (const QString &nome :
             {QStringLiteral("lblSup%1").arg(c), QStringLiteral("lblInf%1").arg(c)})
            if (auto *l = Valor(nome)) {
                l->Left = x0 + esquerda;
                l->Width = largura;
            }
    };
    coluna(pQuantidade, 0, qLeft + 1, qW);
    coluna(pValorUnitario, uDiv, uLeft, uW);
    coluna(pValorTotal, tDiv, tLeft, tW);
    RotulosColunasValores(pQuantidade, pValorUnitario, pValorTotal, qW, uW, tW,
                          QStringLiteral("lblInf%1"), -1, 20);
    // The quantity's heading is carried by the lower label alone, at the height used for headings
    // of one line.
    Controle(QStringLiteral("lblSup%1").arg(pQuantidade))->Visible = false;
    Controle(QStringLiteral("lblInf%1").arg(pQuantidade))->Top = 18;
}

void TfrlDANFeRLPaisagem::AjustarRotulosItens()
{
    TFisNFeDANFeRL &d = *DANFeComponente;
    const TCRT crt = NotaImpressa->emit.CRT;
    const bool simples = crt == TCRT::crt1 || crt == TCRT::crt4;
    auto *sup = Valor(QStringLiteral("lblSup%1").arg(pCST));
    auto *inf = Valor(QStringLiteral("lblInf%1").arg(pCST));
    // For CRT 1 and 4, the Simples Nacional regimes, the heading needs two lines, "CSOSN" and "/
    // CST", in smaller type to fit 24 pixels. Otherwise "CST" stands alone and is moved down from
    // 12 to 16.
    sup->Caption = simples ? QStringLiteral("CSOSN") : QStringLiteral("CST");
    inf->Caption = simples ? QStringLiteral("/ CST") : QString();
    sup->Font.setPointSizeF(simples ? 4 : 5);
    inf->Font.setPointSizeF(simples ? 4 : 5);
    sup->Top = simples ? 12 : 16;
    // The percentage of the discount turns the net mode off for this print only: the
    // component's setting stays as it was.
    totalLiquido_ = d.ImprimeTotalLiquido && !d.ImprimeDescPorPercentual;
    Texto(QStringLiteral("lblSup%1").arg(pDesconto),
          d.ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)") : QStringLiteral("VALOR"));
    Texto(QStringLiteral("lblInf%1").arg(pDesconto),
          totalLiquido_ ? QStringLiteral("LÍQUIDO") : QStringLiteral("DESCONTO"));
    // In net mode the two columns trade roles: the total's column shows the discount and the
    // discount's column the net value. The headings are changed here to agree with the values
    // written per item.
    if (totalLiquido_) {
        Valor(QStringLiteral("lblSup%1").arg(pValorTotal))->Visible = true;
        Texto(QStringLiteral("lblSup%1").arg(pValorTotal), QStringLiteral("VALOR"));
        Texto(QStringLiteral("lblInf%1").arg(pValorTotal), QStringLiteral("DESCONTO"));
        Controle(QStringLiteral("lblInf%1").arg(pValorTotal))->Top = 20;
    }
}

void TfrlDANFeRLPaisagem::AplicarFontes()
{
    const TFonte &f = DANFeComponente->Fonte();
    const auto pontos = [](QFont &fonte, double pt) { fonte.setPointSizeF(pt); };
    ControleDe<TRLMemo>(QStringLiteral("rlmEmitente"))
        ->Font.setPointSizeF(f.TamanhoFonteRazaoSocial);
    const auto aplicar = [&](TRLControl &c, bool duplicatas) {
        // The order counts: the size is set by tag first, then the family, and the Courier New
        // step reduces the size just set. With a general size of 8, a value is printed in 9 points
        // in all three fonts.
        QFont &fonte = c.Font;
        if (fonte.family().isEmpty())
            fonte = RLNFe.DefaultFont;
        const bool valor = c.Tag == kTagEnderecoPaisagem || c.Tag == kTagValorPaisagem;
        // In the instalments band larger texts without a value tag are brought down to the field
        // size too, so they fit the 12 pixel rows.
        if (valor || (duplicatas && fonte.pointSizeF() > f.TamanhoFonteDemaisCampos + 1)) {
            fonte.setBold(f.Negrito);
            pontos(fonte, f.TamanhoFonteDemaisCampos + 1);
        } else if (c.Tag == kTagMemoPaisagem) {
            pontos(fonte, f.TamanhoFonteInformacoesComplementares);
        }
        switch (f.Nome) {
        case TNomeFonte::nfCourierNew:
            // Courier New is wider than the other two, so texts without a tag lose a point. The
            // step starts from the current size, so running it twice would take off two.
            fonte.setFamily(QStringLiteral("Courier New"));
            if (c.Tag == 0 || c.Tag == kTagEnderecoPaisagem)
                pontos(fonte, fonte.pointSizeF() - 1);
            break;
        case TNomeFonte::nfArial:
        case TNomeFonte::nfTimesNewRoman:
            // Memo texts keep the Times New Roman they were created with, even if Arial is chosen;
            // Courier New replaces it.
            if (c.Tag != kTagMemoPaisagem)
                fonte.setFamily(f.Nome == TNomeFonte::nfArial ? QStringLiteral("Arial")
                                                              : QStringLiteral("Times New Roman"));
            if (c.Tag == kTagEnderecoPaisagem)
                pontos(fonte, fonte.pointSizeF() - 1);
            break;
        }
        // Left-aligned values are narrowed by the PDF allowance, also relative to the current
        // width. The minimum of 1 protects narrow cells from a zero or negative width.
        if (valor && c.Alignment == TRLAlignment::Left)
            c.Width = std::max(1, c.Width - AjusteLarguraPDF);
    };
    for (TRLPanel *p : {pnlCanhoto, pnlDivisao})
        for (const auto &c : p->Controls)
            aplicar(*c, false);
    // The two item bands are not in this list, so their texts are not changed here. The extra size
    // rule is switched on for rlbFatura alone.
    for (TRLBand *b :
         {rlbEmitente, rlbDestinatario, rlbRetirada, rlbEntrega, rlbFaturaReal, rlbFatura,
          rlbPagamentoReal, rlbImposto, rlbTransp, rlbCanceladaDenegada, rlbAvisoContingencia,
          rlbCabecalhoItens, rlbContinuacaoInformacoesComplementares, rlbISSQN, rlbDadosAdicionais})
        for (const auto &c : b->Controls)
            aplicar(*c, b == rlbFatura);
    if (f.Nome == TNomeFonte::nfCourierNew) {
        auto *numero = Valor(QStringLiteral("rllNumNF1"));
        pontos(numero->Font, numero->Font.pointSizeF() - 2);
        numero->Top += 1;
    }
    // The emitter's address gets its final size here, after the general rules have passed over it;
    // 7 points stand in when no size is configured.
    ControleDe<TRLMemo>(QStringLiteral("rlmEndereco"))
        ->Font.setPointSizeF(f.TamanhoFonteEndereco > 0 ? f.TamanhoFonteEndereco : 7);
}

void TfrlDANFeRLPaisagem::AjustarAlturaLinhas()
{
    const int L = DANFeComponente->AltLinhaComun;
    // Rows have to be placed before the bands are sized around them. The fonts must be final by
    // now too, because one is copied below and others are measured for the invoice box.
    PosicionarLinhasQuadros(L, L + 1);
    // Pick-up and delivery values in the recipient name's font.
    const QFont fonteNome = Valor(QStringLiteral("rllDestNome"))->Font;
    for (const QString &p : {QStringLiteral("rllRet"), QStringLiteral("rllEnt")})
        for (const char *s :
             {"Nome", "CNPJ", "IE", "Fone", "Endereco", "Bairro", "CEP", "Cidade", "UF"})
            Valor(p + QString::fromLatin1(s))->Font = fonteNome;

    // The two header rows and their closing line are added to the 105 pixel boxes and a gap of 2.
    // With L = 30 this gives 61 + 105 + 2 = 168.
    rlbEmitente->Height = (2 * L + 1) + 105 + 2;
    rlbDestinatario->Height = 3 * L + 1 + 2;
    DimensionarFaixa(rlbDestinatario, 0, 3 * L + 1);
    for (TRLBand *b : {rlbRetirada, rlbEntrega}) {
        // With L = 30 the band is 66 high but its strip only 61; the difference is the space
        // before the next block.
        b->Height = 2 * L + 6;
        DimensionarFaixa(b, 0, 2 * L + 1);
    }
    // Invoice: L + 4, captions at the top, values with their bottom L below it, never above
    // the captions' line.
    const int caixaFatura = L + 4;
    Controle(QStringLiteral("rliFatura"))->Height = caixaFatura;
    for (int i = 0; i < 5; ++i) {
        auto *v = Valor(QStringLiteral("rllFatura%1").arg(i));
        // Points become pixels by 96 / 72, and 1.15 leaves room for the line's ascent and descent.
        // A 7.5 point font gives 10 * 1.15, rounded up to 12, so with L = 30 the value starts at
        // 18.
        v->Height = int(std::ceil(v->Font.pointSizeF() * 96.0 / 72.0 * 1.15));
        v->Top = std::max(11, L - v->Height);
    }
    rlbFaturaReal->Height = caixaFatura + 2;
    DimensionarFaixa(rlbFaturaReal, 0, caixaFatura);
    rlbImposto->Height = 2 * L + 2;
    DimensionarFaixa(rlbImposto, 0, 2 * L + 1);
    rlbTransp->Height = 3 * L + 2 + 2;
    DimensionarFaixa(rlbTransp, 0, 3 * L + 2);
    rlbISSQN->Height = L + 2;
    DimensionarFaixa(rlbISSQN, 0, L + 1);
}

std::vector<int> TfrlDANFeRLPaisagem::DivisoresImpostos(bool tributos) const
{
    // The last cell starts at 789; the first at the title strip's divider.
    return tributos ? std::vector<int>{kFaixaPaisagem, 182, 334, 486, 638, 789}
                    : std::vector<int>{kFaixaPaisagem, 219, 409, 599, -1, 789};
}

void TfrlDANFeRLPaisagem::DimensionarGrade(TRLBand *banda, const QString &chave, int impressas)
{
    // Five cells a row: 27 pixels for one row, 12 more per further row; the band 1 more.
    const int altura = AlturaGrade(impressas, 12);
    AjustarGrade(chave, altura);
    banda->Height = altura + 1;
    DimensionarFaixa(banda, 0, altura);
    auto *titulo = ControleDe<TRLAngleLabel>(chave + QStringLiteral("#titulo"));
    // Fewer than six entries means a single row. The strip's text then has only 27 - 3 = 24 pixels
    // of length, too short for the full word, so the abbreviation is used.
    const bool curto = impressas < 6;
    if (chave == QLatin1String("DUPLICATAS"))
        titulo->Caption = curto ? QStringLiteral("DUPL") : QStringLiteral("DUPLICATA");
    else
        titulo->Caption = curto ? QStringLiteral("PAGT") : QStringLiteral("PAGAMENTO");
}

void TfrlDANFeRLPaisagem::PosicionarMarcaDagua()
{
    if (RLNFe.Watermark.Picture.isNull())
        return;
    // Page 1: midway between the items header and the footers.
    int topoItens = 0;
    // Only visible bands take room. The items header is left out of the sum because its top is the
    // upper limit being looked for.
    for (TRLBand *b :
         {rlbEmitente, rlbDestinatario, rlbRetirada, rlbEntrega, rlbFaturaReal, rlbFatura,
          rlbPagamentoReal, rlbImposto, rlbTransp, rlbCanceladaDenegada, rlbAvisoContingencia})
        if (b->Visible)
            topoItens += b->Height;
    int rodapes = 0;
    for (TRLBand *b : {rlbISSQN, rlbDadosAdicionais})
        if (b->Visible)
            rodapes += b->Height;
    // With 420 pixels of bands above, 140 of footers and a picture 300 high, the middle is (420 +
    // 741 - 140) / 2 = 510 and the picture starts at 360.
    RLNFe.Watermark.Top =
        (topoItens + kAlturaUtilPaisagem - rodapes) / 2 - RLNFe.Watermark.Height / 2;
}

// Page handlers -------------------------------------------------------------------------------

void TfrlDANFeRLPaisagem::rlbEmitenteBeforePrint()
{
    // The barcode is raised on each page, before the page test, because rllXmotivo shares its
    // place.
    Controle(QStringLiteral("rlbCodigoBarras"))->BringToFront();
    if (RLNFe.PageNumber() <= 1)
        return;
    rlbISSQN->Visible = false;
    rlbDadosAdicionais->Visible = false;
    rlbCabecalhoItens->Height = 35;
    rlbCabecalhoItens->AutoExpand = false;
    // The counter starts at the number of items. A later page reached with it at 0, for instance
    // for continued information alone, gets no items header.
    rlbCabecalhoItens->Visible = QuantidadeItens >= 1;
    Texto(QStringLiteral("rlsTituloItens"),
          QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
}

void TfrlDANFeRLPaisagem::rlbItensBeforePrint(bool &imprimir)
{
    imprimir = true;
    const auto [d, n, item, p, icms] = ItemImpresso();
    const auto memo = [this](const char *nome) { return MemoItem(nome); };
    memo("rlmCodProd")->Lines = {p.cProd};
    memo("rlmEAN")->Lines = {p.cEAN};
    // The CST also for items with ISSQN.
    memo("txtCST")->Lines = {ConverteOrigemMercadoriaParaStr(icms.orig) +
                             d.ObterCSTOuCSOSN(n.emit.CRT, icms.CSOSN, icms.CST)};
    const double desconto = d.ValorDescontoItem(p.qCom.ToDouble(), p.vUnCom, p.vDesc.ToDouble());
    const QString textoDesconto = FormatarNumeroBR(QStringLiteral(",0.00"), desconto);
    // For a product value of 100,00 and a discount of 10,00, net mode writes 10,00 in the total's
    // column and 90,00 in the discount's. Normal mode writes 100,00 and 10,00.
    if (totalLiquido_) {
        memo("txtValorTotal")->Lines = {textoDesconto};
        memo("txtValorDesconto")->Lines = {
            FormatarNumeroBR(QStringLiteral(",0.00"), p.vProd.ToDouble() - desconto)};
    } else {
        memo("txtValorTotal")->Lines = {Dinheiro(p.vProd)};
        memo("txtValorDesconto")->Lines = {textoDesconto};
    }
    memo("txtBaseICMSST")->Lines = {Dinheiro(icms.vBCST)};
    memo("txtValorICMSST")->Lines = {Dinheiro(icms.vICMSST)};

    // This comes after the texts are set, since the row's height depends on them. The returned
    // height is then given to both backgrounds so that the shading fills the row down to its
    // bottom line.
    const int altura =
        AjustarAlturaItem(alturaItem_, verticaisItem_, Controle(QStringLiteral("rliItemBaixo")), 0);
    for (const char *nome : {"rlbFundoItem", "rlbFundoItemDireita"}) {
        auto *fundo = Valor(QString::fromLatin1(nome));
        fundo->Height = altura;
        fundo->Color = CorDestaque;
    }
}

void TfrlDANFeRLPaisagem::rlbItensAfterPrint()
{
    // The next row shaded when this one was not (the first item prints without background).
    auto *esquerda = Valor(QStringLiteral("rlbFundoItem"));
    auto *direita = Valor(QStringLiteral("rlbFundoItemDireita"));
    // With alternation on, the rows go plain, shaded, plain. With it off, the result is false for
    // each row. The right background copies the left so that the halves cannot differ.
    esquerda->Visible = !esquerda->Visible && DANFeComponente->AlternaCoresProdutos;
    direita->Visible = esquerda->Visible;
}

void TfrlDANFeRLPaisagem::rlbDadosAdicionaisBeforePrint()
{
    // The place is computed again here, as band heights or visibility may have changed since the
    // preparation.
    PosicionarMarcaDagua();
    // By the time this footer is about to print, page 1's item rows are done, so widening the
    // bands now affects only the pages that follow.
    if (RLNFe.PageNumber() == 1)
        RemoverCanhoto();
}

void TfrlDANFeRLPaisagem::RLMemoInfAdAfterPrint()
{
    auto *baixo = Controle(QStringLiteral("rliInfAdBaixo"));
    // The line's width is remembered only while the stub is there. Reading it later would store a
    // width that already includes the stub's room.
    if (!canhotoRemovido_)
        LarguraLinhaInfAd = baixo->Width;
}

// After page 1's footer the stub and its separator are gone, and what they took is given to
// the boxes that reach the right edge.
void TfrlDANFeRLPaisagem::RemoverCanhoto()
{
    // The changes below are added to the current positions, so a second run would shift and widen
    // everything again.
    if (canhotoRemovido_)
        return;
    canhotoRemovido_ = true;
    // Normally 57 + 16 = 73 pixels. The widths are read before the panels are hidden.
    const int w = pnlCanhoto->Width + pnlDivisao->Width;
    pnlCanhoto->Visible = false;
    pnlDivisao->Visible = false;
    // Names without a control are skipped, so bands that lack one of the listed controls need no
    // special case.
    const auto mais = [this](const char *nome, int largura, int esquerda) {
        if (TRLControl *c = Controle(QString::fromLatin1(nome))) {
            c->Width += largura;
            c->Left += esquerda;
        }
    };
    // The key box, its inner lines and the operation row; the consultation lines, the key's
    // barcode and the status text move by half.
    for (const char *nome : {"rliChave", "rliChave2", "rliChave3"})
        mais(nome, w, 0);
    // (The registration row under it as well, so the header keeps one right edge.)
    for (const TLinha &l : linhas_)
        if (l.banda == rlbEmitente) {
            // The key box grows from 387 to 460 pixels, and the last cell of each header row grows
            // by the same 73.
            l.moldura->Width += w;
            l.celulas.back().titulo->Width += w;
            l.celulas.back().valor->Width += w;
        }
    for (const char *nome : {"rllDadosVariaveis1a", "rllDadosVariaveis1b", "rlbCodigoBarras",
                             "rllXmotivo", "rllChave", "rllChaveAcesso", "rlbCodigoBarrasFS"})
        mais(nome, 0, w / 2);
    // The continuation box.
    mais("rliContinuacaoDir", 0, w);
    mais("rliContinuacaoTopo", w, 0);
    mais("rliContinuacaoBaixo", w, 0);
    mais("rlmContinuacaoDadosAdicionais", w, 0);
    // The items header and rows: the left half wider, the right half further right.
    for (const char *nome : {"rliCabecalhoItens", "rliCabecalhoItensCinza", "rlbFundoItem"})
        mais(nome, w, 0);
    // Both heading lines and the value grow, so the room won goes to the description; code and EAN
    // keep their place.
    mais("lblDescricao", w, 0);
    mais("lblDescricao2", w, 0);
    mais("rlmDescricao", w, 0);
    for (TRLControl *c : cabecalhoDireita_)
        c->Left += w;
    // This list includes the right background, the values, their dividers and the outer border.
    // The matching verticals of the left half are not in it and stay where they are.
    for (TRLControl *c : itemDireita_)
        c->Left += w;
    mais("rliItemBaixo", w, 0);
    // The additional-information row follows (RLMemoInfAdAfterPrint's widening).
    TRLControl *baixo = Controle(QStringLiteral("rliInfAdBaixo"));
    // The larger of the remembered and the current width is used, so the result is right even if
    // the band did not print on page 1. Usually it is 998 + 73 = 1071, which puts the right border
    // at 1070.
    const int largura = w + std::max(LarguraLinhaInfAd, baixo->Width);
    baixo->Width = largura;
    mais("rlmInfAdProd", w, 0);
    Controle(QStringLiteral("rliInfAdDir"))->Left = largura - 1;
}
