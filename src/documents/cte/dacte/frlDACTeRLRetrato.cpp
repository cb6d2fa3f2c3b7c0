/*
 * Builds the printed page of one CT-e as a band report and fills it from the document. The
 * constructor creates every band and control once, mostly with empty captions, and keeps pointers
 * to those that change; nothing is read from the CT-e at that time. When the report starts, its
 * BeforePrint handler calls Preencher, which copies CTeImpresso and the settings of
 * DACTeComponente into the controls, so both must be set before the report runs. The detail rows
 * come from OnNeedData, which walks documentos_ with the counter registro_. Positions are fixed
 * numbers, so heights and offsets of neighbouring controls depend on each other.
 */
#include "documents/cte/dacte/frlDACTeRLRetrato.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/cte/dacte/FisCTeDACTeRL.h"
#include "documents/cte/model/CTeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace fiscte {

namespace {

// Printable width of the A4 page between the default margins, in design pixels.
constexpr int kLargura = 750;
const QColor kCinza(0xE5, 0xE5, 0xE5);

QFont FonteTitulo()
{
    return FonteRL(QStringLiteral("Arial"), 7, true);
}
QFont FonteValor()
{
    return FonteRL(QStringLiteral("Arial"), 9);
}
QFont FonteParte()
{
    return FonteRL(QStringLiteral("Arial"), 8);
}

// Also formats the ICMS rate and the base reduction, so those percentages print with two decimals
// and no sign.
QString Dinheiro(const Currency &valor)
{
    return FormatarNumeroBR(QStringLiteral(",0.00"), valor.ToDouble());
}

// An unset date can arrive either as an invalid QDateTime or as the zero date. Just the date part
// is compared, so a zero date with some time of day still counts as not given.
bool DataInformada(const QDateTime &data)
{
    return data.isValid() && data.date() != DataZero();
}

QString DataHora(const QDateTime &data)
{
    // The minutes are "nn" because "mm" means the month in this mask. A date not given yields an
    // empty text, which leaves the cell blank instead of showing the zero date.
    return DataInformada(data) ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), data)
                               : QString();
}

QString Data(const QDateTime &data)
{
    return DataInformada(data) ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), data) : QString();
}

// A title bar of a section: grey, bordered, its caption centred.
TRLLabel *FaixaTitulo(TRLBand &banda, int topo, const QString &titulo)
{
    auto *d = banda.Add<TRLDraw>();
    d->Left = 0;
    d->Top = topo;
    d->Width = kLargura;
    d->Height = 14;
    d->Color = kCinza;
    d->Transparent = false;
    // The label is inset by 2 on each side: it starts at 2 and is 750 - 4 = 746 wide, so it ends
    // at 748.
    TRLLabel *l =
        RotuloRL(banda, 2, topo + 1, kLargura - 4, titulo, FonteTitulo(), TRLAlignment::Center);
    // Callers with a fixed title ignore the result. CriarObservacoes keeps it, because the name of
    // the modal is known only when the form is filled.
    return l;
}

// The title is fixed here and the label returned is the one that later receives the value. The
// default height of 30 is also the distance between rows of cells, as in the header rows at 120,
// 150 and 180.
TRLLabel *Celula(TRLBand &banda, int esquerda, int topo, int largura, const QString &titulo,
                 int altura = 30)
{
    return CelulaRL(banda, esquerda, topo, largura, altura, titulo, FonteTitulo(), FonteValor());
}

// The controls added to a band since `desde`.
std::vector<TRLControl *> ControlesDesde(TRLBand &banda, std::size_t desde)
{
    // These are borrowed pointers: the band's Controls own the objects. The caller takes
    // Controls.size() before adding its controls and passes it as `desde`, which works because new
    // controls go to the end of the list.
    std::vector<TRLControl *> r;
    for (std::size_t i = desde; i < banda.Controls.size(); ++i)
        r.push_back(banda.Controls[i].get());
    return r;
}

QString TextoTipoCTe(TtpCTe v)
{
    // There is no default label, so a compiler that warns about switches can point out an
    // enumerator added later. A value outside the list reaches the return at the end and leaves
    // the cell blank. The other text functions below follow the same pattern.
    switch (v) {
    case TtpCTe::ctNormal:
        return QStringLiteral("NORMAL");
    case TtpCTe::ctComplemento:
        return QStringLiteral("COMPLEMENTO");
    case TtpCTe::ctAnulacao:
        return QStringLiteral("ANULAÇÃO");
    case TtpCTe::ctSubstituto:
        return QStringLiteral("SUBSTITUTO");
    case TtpCTe::ctGTVe:
        return QStringLiteral("GTV-E");
    case TtpCTe::ctCTeSimp:
        return QStringLiteral("SIMPLIFICADO");
    case TtpCTe::ctSubstCTeSimp:
        return QStringLiteral("SUBST. SIMPLIFICADO");
    }
    return QString();
}

QString TextoTipoServico(TtpServ v)
{
    switch (v) {
    case TtpServ::svNormal:
        return QStringLiteral("NORMAL");
    case TtpServ::svSubcontratacao:
        return QStringLiteral("SUBCONTRATAÇÃO");
    case TtpServ::svRedespacho:
        return QStringLiteral("REDESPACHO");
    case TtpServ::svRedespIntermediario:
        return QStringLiteral("REDESP. INTERMEDIÁRIO");
    case TtpServ::svVincMultimodal:
        return QStringLiteral("VINC. A MULTIMODAL");
    case TtpServ::svTranspPessoas:
        return QStringLiteral("TRANSP. DE PESSOAS");
    case TtpServ::svTranspValores:
        return QStringLiteral("TRANSP. DE VALORES");
    case TtpServ::svExcessoBagagem:
        return QStringLiteral("EXCESSO DE BAGAGEM");
    case TtpServ::svGTV:
        return QStringLiteral("GTV");
    }
    return QString();
}

// Used twice: for the MODAL cell of the header and for the title bar above the road transport
// cells.
QString TextoModal(TModal v)
{
    switch (v) {
    case TModal::mdRodoviario:
        return QStringLiteral("RODOVIÁRIO");
    case TModal::mdAereo:
        return QStringLiteral("AÉREO");
    case TModal::mdAquaviario:
        return QStringLiteral("AQUAVIÁRIO");
    case TModal::mdFerroviario:
        return QStringLiteral("FERROVIÁRIO");
    case TModal::mdDutoviario:
        return QStringLiteral("DUTOVIÁRIO");
    case TModal::mdMultimodal:
        return QStringLiteral("MULTIMODAL");
    }
    return QString();
}

// Gives the suffix printed after each cargo quantity.
QString TextoUnidade(TUnidMed v)
{
    switch (v) {
    case TUnidMed::umM3:
        return QStringLiteral("M3");
    case TUnidMed::umKG:
        return QStringLiteral("KG");
    case TUnidMed::umTON:
        return QStringLiteral("TON");
    case TUnidMed::umUND:
        return QStringLiteral("UND");
    case TUnidMed::umLT:
        return QStringLiteral("LT");
    case TUnidMed::umMMBTU:
        return QStringLiteral("MMBTU");
    }
    return QString();
}

QString TextoTomador(Ttoma v)
{
    switch (v) {
    case Ttoma::tmRemetente:
        return QStringLiteral("REMETENTE");
    case Ttoma::tmExpedidor:
        return QStringLiteral("EXPEDIDOR");
    case Ttoma::tmRecebedor:
        return QStringLiteral("RECEBEDOR");
    case Ttoma::tmDestinatario:
        return QStringLiteral("DESTINATÁRIO");
    case Ttoma::tmOutros:
        return QStringLiteral("OUTROS");
    }
    return QString();
}

// A party as the boxes print it.
struct TDadosParte
{
    // Callers fill this struct by position as {nome, cnpjcpf, ie, fone, endereco}. The four texts
    // share one type, so reordering the fields would still compile and would print values under
    // the wrong labels.
    QString nome, cnpjcpf, ie, fone;
    // Borrowed from the CT-e being printed and read only during PreencherParte.
    const TEndereco *endereco = nullptr;
};

// Takes a reference to an array of exactly five labels, so a wrong count fails to compile. All
// five captions are written on every call, which clears what an earlier fill left there.
void PreencherParte(TRLLabel *const (&linhas)[5], const TDadosParte &p)
{
    QString rua, cidade, pais;
    // The name decides whether a party exists: without one the whole box stays blank, even if an
    // address or a tax number is present.
    if (p.endereco && !p.nome.isEmpty()) {
        const TEndereco &e = *p.endereco;
        // Each part brings its own separator, so a missing one leaves no stray punctuation. "Rua
        // A", "10", "Sala 2" and "Centro" give "Rua A, 10 Sala 2 - Centro"; without number and
        // complement the result is "Rua A - Centro".
        rua = e.xLgr;
        if (!e.nro.isEmpty())
            rua += QStringLiteral(", ") + e.nro;
        if (!e.xCpl.isEmpty())
            rua += QStringLiteral(" ") + e.xCpl;
        if (!e.xBairro.isEmpty())
            rua += QStringLiteral(" - ") + e.xBairro;
        cidade = e.xMun;
        if (!e.UF.isEmpty())
            cidade += QStringLiteral(" - ") + e.UF;
        if (e.CEP > 0)
            cidade += QStringLiteral("  CEP: ") + FormatarCEPRL(e.CEP);
        // An address that names no country is printed as Brazilian.
        pais = e.xPais.isEmpty() ? QStringLiteral("BRASIL") : e.xPais;
    }
    const bool vazio = p.nome.isEmpty();
    linhas[0]->Caption = p.nome;
    linhas[1]->Caption = rua;
    linhas[2]->Caption = cidade;
    // For a named party the captions of this line print even when the number or the state
    // registration is empty.
    linhas[3]->Caption = vazio ? QString()
                               : QStringLiteral("CNPJ/CPF: ") + FormatarCNPJCPFRL(p.cnpjcpf) +
                                     QStringLiteral("   INSCRIÇÃO ESTADUAL: ") + p.ie;
    linhas[4]->Caption = vazio ? QString()
                               : QStringLiteral("PAÍS: ") + pais + QStringLiteral("   FONE: ") +
                                     FormatarFoneRL(p.fone);
}

} // namespace

TfrlDACTeRLRetrato::TfrlDACTeRLRetrato()
    : TFormularioDFeRL(QStringLiteral("DACTe"), QStringLiteral("Orvalek - DACTE"))
{
    RLCTe.Title = QStringLiteral("DACTE Retrato");
    RLCTe.DefaultFont = FonteRL(QStringLiteral("Arial"), 9);
    RLCTe.MarginTop = 8;
    RLCTe.MarginBottom = 8;
    RLCTe.MarginLeft = 6;
    // kLargura is a constant and does not follow these side margins, so a change here needs a
    // check that 750 still fits between them.
    RLCTe.MarginRight = 5.1;

    // The pointer must be assigned before CriarCanhoto runs, because that method compares the band
    // it receives with rlbCanhotoTopo to choose the array slot.
    rlbCanhotoTopo = RLCTe.AddBand(TRLBandType::Header);
    rlbCanhotoTopo->Height = 88;
    CriarCanhoto(*rlbCanhotoTopo, 0);
    // From here the bands are added in the order they take on the page, from the header down to
    // the footer.
    CriarCabecalho();
    CriarDados();
    CriarDocumentos();
    CriarObservacoes();
    rlbCanhotoRodape = RLCTe.AddBand(TRLBandType::Footer);
    rlbCanhotoRodape->Height = 88;
    // The offset of 10 leaves room above the box for the cutting line, which sits at 2 in this
    // band. The box then ends at 10 + 76 = 86, inside the height of 88.
    CriarCanhoto(*rlbCanhotoRodape, 10);
    CriarRodape();

    // The stub prints on page 1 only.
    const auto somentePagina1 = [this](TRLBand &, bool &imprimir) {
        // Asked before each printing of the band; setting `imprimir` to false on later pages
        // suppresses it there.
        imprimir = RLCTe.PageNumber() == 1;
    };
    // Hiding the band outlasts the run, so PreencherCanhoto has to set Visible again whenever the
    // report starts, for instance when a preview is followed by printing.
    const auto depoisPagina1 = [](TRLBand &banda) { banda.Visible = false; };
    for (TRLBand *b : {rlbCanhotoTopo, rlbCanhotoRodape}) {
        b->BeforePrint = somentePagina1;
        b->AfterPrint = depoisPagina1;
    }
    // Filling here, not in the constructor, lets the caller set the document after creating the
    // form, and refreshes the captions on each run.
    RLCTe.BeforePrint = [this](TRLReport &, bool &) { Preencher(); };
    // Each call fills one detail row with two documents and returns true, or returns false when
    // none are left. With 5 documents, rows 0, 1 and 2 show the pairs (0,1), (2,3) and (4,blank);
    // then 3 * 2 = 6 is not below 5 and the detail ends. An empty list ends it at the first call.
    RLCTe.OnNeedData = [this](TRLReport &) {
        if (registro_ * 2 >= documentos_.size())
            return false;
        // value() returns an empty string for an index past the end. The right half needs this
        // when the number of documents is odd, where operator[] would read out of range.
        documentoEsquerda_->Caption = documentos_.value(registro_ * 2);
        documentoDireita_->Caption = documentos_.value(registro_ * 2 + 1);
        ++registro_;
        return true;
    };
}

// Construction -----------------------------------------------------------------------------------

void TfrlDACTeRLRetrato::CriarCanhoto(TRLBand &banda, int topo)
{
    // Slot 0 belongs to the stub at the top and slot 1 to the one at the foot. PreencherCanhoto
    // writes both slots.
    const int i = &banda == rlbCanhotoTopo ? 0 : 1;
    auto *caixa = banda.Add<TRLDraw>();
    caixa->Top = topo;
    caixa->Width = kLargura;
    caixa->Height = 76;
    RotuloRL(banda, 4, topo + 2, kLargura - 8,
             QStringLiteral("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO "
                            "PELO QUE DOU POR CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE"),
             FonteTitulo());
    // Each row fills the full width: 260 + 130 + 220 + 140 = 750 here and 305 + 305 + 140 = 750
    // below. The two rows of 30 start at 16, so they end at 76, the height of the box.
    Celula(banda, 0, topo + 16, 260, QStringLiteral("NOME"));
    Celula(banda, 260, topo + 16, 130, QStringLiteral("RG"));
    Celula(banda, 390, topo + 16, 220, QStringLiteral("ASSINATURA / CARIMBO"));
    // The number and the series are the only values the system supplies on the stub. The other
    // cells are not kept, since they stay blank to be filled in by hand.
    canhotoNumero_[i] = Celula(banda, 610, topo + 16, 140, QStringLiteral("Nº DO CT-E"));
    Celula(banda, 0, topo + 46, 305, QStringLiteral("TÉRMINO DA PRESTAÇÃO - DATA/HORA"));
    Celula(banda, 305, topo + 46, 305, QStringLiteral("INÍCIO DA PRESTAÇÃO - DATA/HORA"));
    canhotoSerie_[i] = Celula(banda, 610, topo + 46, 140, QStringLiteral("SÉRIE"));
    auto *corte = banda.Add<TRLDraw>();
    corte->Shape = TRLDraw::TShape::HorizontalLine;
    corte->Dotted = true;
    // The cut lies between the stub and the rest of the page: below the box when the stub is at
    // the top (the box ends at 76), above it when the stub is at the foot (the box starts at 10).
    corte->Top = topo == 0 ? 82 : 2;
    corte->Width = kLargura;
    corte->Height = 1;
}

void TfrlDACTeRLRetrato::CriarCabecalho()
{
    rlbCabecalho = RLCTe.AddBand(TRLBandType::Header);
    TRLBand &b = *rlbCabecalho;
    // The last row of cells starts at 180 and is 30 high, so it ends at 210, inside the band.
    b.Height = 212;
    auto *caixa = b.Add<TRLDraw>();
    caixa->Width = 330;
    caixa->Height = 120;
    logo_ = b.Add<TRLImage>();
    logo_->Left = 6;
    logo_->Top = 6;
    logo_->Width = 80;
    logo_->Height = 80;
    logo_->Scaled = true;
    // Stays hidden until PreencherCabecalho has loaded an image.
    logo_->Visible = false;
    emitente_[0] = RotuloRL(b, 6, 8, 318, QString(), FonteRL(QStringLiteral("Arial"), 11, true));
    // The first line has a larger font and stands at 8. The other four follow at 32, 48, 64 and
    // 80, within the box of 120.
    for (int i = 1; i < 5; ++i)
        emitente_[i] = RotuloRL(b, 6, 16 + i * 16, 318, QString(), FonteParte());

    auto *titulo = b.Add<TRLDraw>();
    titulo->Left = 330;
    titulo->Width = 420;
    titulo->Height = 40;
    RotuloRL(b, 332, 3, 416, QStringLiteral("DACTE"), FonteRL(QStringLiteral("Arial"), 14, true),
             TRLAlignment::Center);
    RotuloRL(b, 332, 23, 416,
             QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"),
             FonteParte(), TRLAlignment::Center);
    // The cells of this row add up to the 420 of the block to the right of the issuer: 50 + 45 +
    // 75 + 50 + 115 + 85. Widening one means narrowing another.
    modelo_ = Celula(b, 330, 40, 50, QStringLiteral("MODELO"));
    serie_ = Celula(b, 380, 40, 45, QStringLiteral("SÉRIE"));
    numero_ = Celula(b, 425, 40, 75, QStringLiteral("NÚMERO"));
    // The value label of this cell is a placeholder: the page number has to come from a
    // TRLSystemInfo, which takes its position and size from the label and prints in its stead.
    TRLLabel *folha = Celula(b, 500, 40, 50, QStringLiteral("PÁGINA"));
    folha->Visible = false;
    auto *pagina = b.Add<TRLSystemInfo>();
    pagina->Info = TRLInfoType::PageAndLast;
    pagina->Text = QStringLiteral("fl. ");
    pagina->Alignment = TRLAlignment::Center;
    pagina->Left = folha->Left;
    pagina->Top = folha->Top;
    pagina->Width = folha->Width;
    pagina->Height = folha->Height;
    pagina->Font = FonteValor();
    emissao_ = Celula(b, 550, 40, 115, QStringLiteral("DATA E HORA DE EMISSÃO"));
    modal_ = Celula(b, 665, 40, 85, QStringLiteral("MODAL"));

    auto *quadroBarras = b.Add<TRLDraw>();
    quadroBarras->Left = 330;
    quadroBarras->Top = 70;
    quadroBarras->Width = 420;
    quadroBarras->Height = 50;
    barras_ = b.Add<TRLBarcode>();
    // Set C packs two digits into each symbol, so it needs an even number of digits.
    // PreencherCabecalho shows the bars only for a key of 44 characters.
    barras_->Kind = TBarcodeKind::Code128C;
    // For 44 digits Code 128 needs 11 modules for the start, 22 * 11 for the pairs, 11 for the
    // check symbol and 13 for the stop, 277 in all. At 1.3 each that makes 360.1, just inside the
    // width of 362, so the two values must change together.
    barras_->ModuleWidth = 1.3;
    barras_->Left = 360;
    barras_->Top = 75;
    barras_->Width = 362;
    barras_->Height = 40;
    chave_ = Celula(b, 330, 120, 420, QStringLiteral("CHAVE DE ACESSO"));
    chave_->Alignment = TRLAlignment::Center;
    chave_->Font = FonteRL(QStringLiteral("Arial"), 10, true);

    // Three cells of 110 match the 330 of the issuer's box, which ends at 120, where this row
    // begins.
    tipoCTe_ = Celula(b, 0, 120, 110, QStringLiteral("TIPO DO CT-E"));
    tipoServico_ = Celula(b, 110, 120, 110, QStringLiteral("TIPO DO SERVIÇO"));
    tomadorTipo_ = Celula(b, 220, 120, 110, QStringLiteral("TOMADOR DO SERVIÇO"));
    cfop_ = Celula(b, 0, 150, 330, QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"));
    protocolo_ = Celula(b, 330, 150, 420, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
    inicio_ = Celula(b, 0, 180, 375, QStringLiteral("INÍCIO DA PRESTAÇÃO"));
    termino_ = Celula(b, 375, 180, 375, QStringLiteral("TÉRMINO DA PRESTAÇÃO"));
}

// Draws the frame and the title of one party and returns its five empty lines for PreencherParte.
// The struct holds plain pointers; the labels belong to the band.
TfrlDACTeRLRetrato::TParte TfrlDACTeRLRetrato::CriarParte(TRLBand &banda, int esquerda, int topo,
                                                          int largura, const QString &titulo)
{
    auto *d = banda.Add<TRLDraw>();
    d->Left = esquerda;
    d->Top = topo;
    d->Width = largura;
    d->Height = 74;
    RotuloRL(banda, esquerda + 3, topo + 1, largura - 6, titulo, FonteTitulo());
    TParte p;
    // The lines stand 12 apart from topo + 11 to topo + 59, which keeps the fifth one within the
    // frame of 74.
    for (int i = 0; i < 5; ++i)
        p.linhas[i] = RotuloRL(banda, esquerda + 5, topo + 11 + i * 12, largura - 10, QString(),
                               FonteParte());
    return p;
}

void TfrlDACTeRLRetrato::CriarDados()
{
    // This band holds the warnings. It has its own band so that PreencherCabecalho can hide it
    // when there is nothing to warn about.
    rlbSituacao = RLCTe.AddBand(TRLBandType::Title);
    rlbSituacao->AutoSize = true;
    const QFont marca = FonteRL(QStringLiteral("Arial"), 15, true);
    situacao_ = RotuloRL(*rlbSituacao, 0, 2, kLargura, QString(), marca, TRLAlignment::Center);
    // 24 is the place under the situation text. When that text is absent, PreencherCabecalho moves
    // this label up to 2.
    homologacao_ = RotuloRL(*rlbSituacao, 0, 24, kLargura, QString(), marca, TRLAlignment::Center);
    for (TRLLabel *l : {situacao_, homologacao_})
        l->FontColor = QColor(0x60, 0x60, 0x60);

    rlbDados = RLCTe.AddBand(TRLBandType::Title);
    TRLBand &b = *rlbDados;
    b.Height = 406;
    // The party boxes are 74 high and stacked without gaps at 0, 74 and 148, so the cargo cells
    // start at 148 + 74 = 222. A new height in CriarParte would shift everything below.
    remetente_ = CriarParte(b, 0, 0, 375, QStringLiteral("REMETENTE"));
    destinatario_ = CriarParte(b, 375, 0, 375, QStringLiteral("DESTINATÁRIO"));
    expedidor_ = CriarParte(b, 0, 74, 375, QStringLiteral("EXPEDIDOR"));
    recebedor_ = CriarParte(b, 375, 74, 375, QStringLiteral("RECEBEDOR"));
    tomador_ = CriarParte(b, 0, 148, kLargura, QStringLiteral("TOMADOR DO SERVIÇO"));

    produto_ = Celula(b, 0, 222, 300, QStringLiteral("PRODUTO PREDOMINANTE"));
    outrasCaracteristicas_ =
        Celula(b, 300, 222, 250, QStringLiteral("OUTRAS CARACTERÍSTICAS DA CARGA"));
    valorCarga_ = Celula(b, 550, 222, 200, QStringLiteral("VALOR TOTAL DA CARGA"));
    valorCarga_->Alignment = TRLAlignment::Right;
    quantidades_ = Celula(b, 0, 252, kLargura, QStringLiteral("QUANTIDADE DA CARGA"));

    FaixaTitulo(b, 282, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"));
    auto *componentes = b.Add<TRLDraw>();
    componentes->Top = 296;
    componentes->Width = kLargura;
    componentes->Height = 64;
    RotuloRL(b, 6, 298, 240, QStringLiteral("NOME"), FonteTitulo());
    RotuloRL(b, 250, 298, 120, QStringLiteral("VALOR"), FonteTitulo(), TRLAlignment::Right);
    componentesNomes_ = b.Add<TRLMemo>();
    componentesValores_ = b.Add<TRLMemo>();
    // Names and values sit in two separate memos with the same top, height and font, so that line
    // n of one stands beside line n of the other. The height is fixed because the tax section
    // begins at 360, right under them.
    for (TRLMemo *m : {componentesNomes_, componentesValores_}) {
        m->AutoSize = false;
        m->Top = 309;
        m->Height = 50;
        m->Font = FonteParte();
    }
    componentesNomes_->Left = 6;
    componentesNomes_->Width = 240;
    componentesValores_->Left = 250;
    componentesValores_->Width = 120;
    componentesValores_->Alignment = TRLAlignment::Right;
    // Two cells of 32 instead of the usual 30 fill the frame exactly: 296 + 32 = 328 and 328 + 32
    // = 360.
    valorTotal_ = Celula(b, 500, 296, 250, QStringLiteral("VALOR TOTAL DO SERVIÇO"), 32);
    valorReceber_ = Celula(b, 500, 328, 250, QStringLiteral("VALOR A RECEBER"), 32);
    for (TRLLabel *l : {valorTotal_, valorReceber_}) {
        l->Alignment = TRLAlignment::Right;
        l->Font = FonteRL(QStringLiteral("Arial"), 10, true);
    }

    FaixaTitulo(b, 360, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    cst_ = Celula(b, 0, 374, 270, QStringLiteral("SITUAÇÃO TRIBUTÁRIA"));
    baseCalculo_ = Celula(b, 270, 374, 120, QStringLiteral("BASE DE CÁLCULO"));
    aliquota_ = Celula(b, 390, 374, 90, QStringLiteral("ALÍQ. ICMS"));
    valorICMS_ = Celula(b, 480, 374, 120, QStringLiteral("VALOR ICMS"));
    reducao_ = Celula(b, 600, 374, 150, QStringLiteral("% RED. BC CALC."));
    for (TRLLabel *l : {baseCalculo_, aliquota_, valorICMS_, reducao_})
        l->Alignment = TRLAlignment::Right;
}

void TfrlDACTeRLRetrato::CriarDocumentos()
{
    rlbDocumentosTitulo = RLCTe.AddBand(TRLBandType::ColumnHeader);
    TRLBand &t = *rlbDocumentosTitulo;
    t.Height = 28;
    FaixaTitulo(t, 0, QStringLiteral("DOCUMENTOS ORIGINÁRIOS"));
    auto *cabeca = t.Add<TRLDraw>();
    cabeca->Top = 14;
    cabeca->Width = kLargura;
    cabeca->Height = 14;
    // The caption appears once above each half of the table. The offset of 375 is half of kLargura
    // and matches the middle rule of the detail rows.
    for (int coluna = 0; coluna < 2; ++coluna)
        RotuloRL(t, 6 + coluna * 375, 16, 363,
                 QStringLiteral("TIPO DOC / CHAVE DE ACESSO OU NÚMERO DO DOCUMENTO"),
                 FonteTitulo());

    rlbDocumento = RLCTe.AddBand(TRLBandType::Detail);
    TRLBand &d = *rlbDocumento;
    d.Height = 14;
    // The rows have just vertical rules, as high as the band, so they join into continuous lines
    // from row to row. The last rule is drawn at 749 so that its width of 1 stays within 750.
    for (int x : {0, 375, kLargura}) {
        auto *linha = d.Add<TRLDraw>();
        linha->Shape = TRLDraw::TShape::VerticalLine;
        linha->Left = x == kLargura ? x - 1 : x;
        linha->Width = 1;
        linha->Height = 14;
    }
    documentoEsquerda_ = RotuloRL(d, 6, 1, 363, QString(), FonteParte());
    documentoDireita_ = RotuloRL(d, 381, 1, 363, QString(), FonteParte());
}

void TfrlDACTeRLRetrato::CriarObservacoes()
{
    rlbObservacoes = RLCTe.AddBand(TRLBandType::Summary);
    TRLBand &b = *rlbObservacoes;
    b.Height = 100;
    b.AutoExpand = true;
    // The detail rows have no bottom line of their own, so this rule closes the table.
    auto *fim = b.Add<TRLDraw>();
    fim->Shape = TRLDraw::TShape::HorizontalLine;
    fim->Width = kLargura;
    fim->Height = 1;
    FaixaTitulo(b, 4, QStringLiteral("OBSERVAÇÕES"));
    observacoes_ = b.Add<TRLMemo>();
    observacoes_->Left = 6;
    observacoes_->Top = 20;
    observacoes_->Width = kLargura - 12;
    observacoes_->Height = 24;
    observacoes_->Font = FonteParte();

    // Marks where the modal block starts, so that the loop below can also reach the frames and
    // titles that Celula adds without returning them.
    const std::size_t antes = b.Controls.size();
    modalTitulo_ = FaixaTitulo(b, 52, QString());
    rntrc_ = Celula(b, 0, 66, 200, QStringLiteral("RNTRC DA EMPRESA"));
    ciot_ = Celula(b, 200, 66, 200, QStringLiteral("CIOT"));
    previsao_ = Celula(b, 400, 66, 200, QStringLiteral("DATA PREVISTA DE ENTREGA"));
    lotacao_ = Celula(b, 600, 66, 150, QStringLiteral("LOTAÇÃO"));
    for (TRLControl *c : ControlesDesde(b, antes)) {
        // Ties the block to the memo above it, whose number of lines changes from one CT-e to
        // another.
        c->Holder = observacoes_;
        // The title bar stands at 52 and ends at 66, where the cells begin. This test therefore
        // collects the cells alone, and the bar stays visible for every modal. Moving the row
        // means changing 66 here too.
        if (c->Top >= 66)
            modalRodoviario_.push_back(c);
    }
}

void TfrlDACTeRLRetrato::CriarRodape()
{
    rlbRodape = RLCTe.AddBand(TRLBandType::Footer);
    rlbRodape->Height = 14;
    sistema_ = RotuloRL(*rlbRodape, 0, 2, 400, QString(), FonteRL(QStringLiteral("Arial"), 7));
    auto *site = RotuloRL(*rlbRodape, 400, 2, 350, QString(), FonteRL(QStringLiteral("Arial"), 7),
                          TRLAlignment::Right);
    // No member keeps this label. PreencherCabecalho finds it in the footer by this tag, so the
    // number must be the same in both places.
    site->Tag = 1;
}

// Filling ----------------------------------------------------------------------------------------

QStringList TfrlDACTeRLRetrato::DocumentosOriginarios(const TCTe &cte)
{
    // All sources are read without looking at the type of CT-e, since an empty collection adds
    // nothing. The order of this list is the printed order, two per row, left then right.
    QStringList r;
    // The simplified CT-e carries its NF-e under each delivery leg.
    for (int d = 0; d < cte.det.Count(); ++d) {
        const TInfNFeCollection &chaves = cte.det.Items(d)->infNFe;
        for (int i = 0; i < chaves.Count(); ++i)
            r << QStringLiteral("NF-E   ") + AgruparChaveEmBlocos(chaves.Items(i)->chave);
    }
    const TInfDoc &doc = cte.infCTeNorm.infDoc;
    for (int i = 0; i < doc.infNFe.Count(); ++i)
        r << QStringLiteral("NF-E   ") + AgruparChaveEmBlocos(doc.infNFe.Items(i)->chave);
    for (int i = 0; i < doc.infNF.Count(); ++i) {
        const auto &nf = *doc.infNF.Items(i);
        // Series 1 and number 123 give "NOTA FISCAL   SÉRIE 1  Nº 123".
        r << QStringLiteral("NOTA FISCAL   SÉRIE ") + nf.serie + QStringLiteral("  Nº ") + nf.nDoc;
    }
    for (int i = 0; i < doc.infOutros.Count(); ++i) {
        const auto &o = *doc.infOutros.Items(i);
        // The description is optional: "RECIBO" with number 45 gives "OUTROS   RECIBO  Nº 45", and
        // without it "OUTROS   Nº 45".
        r << QStringLiteral("OUTROS   ") +
                 (o.descOutros.isEmpty() ? QString() : o.descOutros + QStringLiteral("  ")) +
                 QStringLiteral("Nº ") + o.nDoc;
    }
    return r;
}

QString TfrlDACTeRLRetrato::MarcaSituacao() const
{
    if (!CTeImpresso)
        return QString();
    const int cStat = CTeImpresso->procCTe.cStat;
    // Cancellation is tested first, so the component's flag wins over the status in the document:
    // with Cancelada set, a cStat of 100 still prints as cancelled.
    if ((DACTeComponente && DACTeComponente->Cancelada) || cStat == 101 || cStat == 135 ||
        cStat == 155)
        return QStringLiteral("CT-e CANCELADO");
    if (cStat == 100 || cStat == 150)
        return QString();
    // Every status not listed above ends here, including that of a CT-e with no protocol data yet.
    return QStringLiteral("CT-e NÃO PROTOCOLADO NA SEFAZ - SEM VALOR FISCAL");
}

// Gives the PDF its title and keywords, and leaves the filter as it is when no document is set.
// The title has the masked number while the keywords have the plain digits.
void TfrlDACTeRLRetrato::PreencherInfoDocumentoPDF()
{
    if (!CTeImpresso)
        return;
    const TCTe &c = *CTeImpresso;
    RLPDFFilter1.Title = QStringLiteral("DACTE - Conhecimento nº ") +
                         MascararNumeroDocumento(QString::number(c.ide.nCT));
    RLPDFFilter1.KeyWords = QStringLiteral("Número:") + QString::number(c.ide.nCT) +
                            QStringLiteral("; Data de emissão: ") + Data(c.ide.dhEmi) +
                            QStringLiteral("; Chave: ") + TFisCTeDACTeRL::ChaveDoCTe(c);
}

void TfrlDACTeRLRetrato::Preencher()
{
    // The reset comes before the null test. Without it a second run would start with the counter
    // at the end and print no rows; with no document, the empty list makes OnNeedData stop at
    // once.
    registro_ = 0;
    documentos_.clear();
    if (!CTeImpresso)
        return;
    documentos_ = DocumentosOriginarios(*CTeImpresso);
    PreencherCanhoto();
    PreencherCabecalho();
    PreencherDados();
    PreencherObservacoes();
}

void TfrlDACTeRLRetrato::PreencherCanhoto()
{
    const TCTe &c = *CTeImpresso;
    // Without a component, or with a position other than prRodape, the stub goes to the top.
    const bool rodape = DACTeComponente && DACTeComponente->PosCanhoto == TPosRecibo::prRodape;
    // One stub is always shown and the other hidden. This also undoes the hiding done after page 1
    // of an earlier run.
    rlbCanhotoTopo->Visible = !rodape;
    rlbCanhotoRodape->Visible = rodape;
    for (int i = 0; i < 2; ++i) {
        canhotoNumero_[i]->Caption = MascararNumeroDocumento(QString::number(c.ide.nCT));
        canhotoSerie_[i]->Caption = QString::number(c.ide.serie);
    }
}

void TfrlDACTeRLRetrato::PreencherCabecalho()
{
    const TCTe &c = *CTeImpresso;
    const TEmit &e = c.emit;
    const TEnderEmit &ender = e.enderEmit;
    bool comLogo = false;
    if (DACTeComponente)
        comLogo = TDFeReportFortes::CarregarImagemLogo(*logo_, DACTeComponente->Logo);
    logo_->Visible = comLogo;
    // comLogo can be true only if the component is set, so testing it first also guards the
    // pointer.
    const bool expandido = comLogo && DACTeComponente->ExpandeLogoMarca;
    if (expandido) {
        // The expanded logo takes the issuer's whole box of 330 by 120 with a border of 4 on each
        // side, hence 322 by 112.
        logo_->Left = 4;
        logo_->Top = 4;
        logo_->Width = 322;
        logo_->Height = 112;
        TDFeReportFortes::DimensionarLogo(*logo_, DACTeComponente->ExpandeLogoMarcaConfig());
    }
    // With a logo the text starts after it: 6 + 80 + 6 = 92, leaving 324 - 92 = 232 for the lines.
    // Without one the lines get back the 318 they were built with.
    const int esquerda = comLogo ? 92 : 6;
    QString rua = ender.xLgr;
    if (!ender.nro.isEmpty())
        rua += QStringLiteral(", ") + ender.nro;
    if (!ender.xCpl.isEmpty())
        rua += QStringLiteral(" ") + ender.xCpl;
    // The district opens this line and the postcode follows it, unlike in the party boxes, where
    // the district closes the street line.
    QString cidade = ender.xBairro;
    if (ender.CEP > 0)
        cidade += QStringLiteral(" - CEP: ") + FormatarCEPRL(ender.CEP);
    cidade += QStringLiteral(" - ") + ender.xMun + QStringLiteral(" - ") + ender.UF;
    const QString textos[5] = {e.xNome, rua, cidade,
                               QStringLiteral("CNPJ: ") + FormatarCNPJCPFRL(e.CNPJCPF) +
                                   QStringLiteral("   IE: ") + e.IE,
                               QStringLiteral("FONE: ") + FormatarFoneRL(ender.fone)};
    for (int i = 0; i < 5; ++i) {
        emitente_[i]->Left = esquerda;
        emitente_[i]->Width = 324 - esquerda;
        emitente_[i]->Caption = textos[i];
        // The expanded logo covers the area of these lines, so they are hidden rather than printed
        // over it.
        emitente_[i]->Visible = !expandido;
    }

    modelo_->Caption = QString::number(c.ide.mod);
    serie_->Caption = QString::number(c.ide.serie);
    numero_->Caption = MascararNumeroDocumento(QString::number(c.ide.nCT));
    emissao_->Caption = DataHora(c.ide.dhEmi);
    modal_->Caption = TextoModal(c.ide.modal);
    const QString chave = TFisCTeDACTeRL::ChaveDoCTe(c);
    barras_->Value = chave;
    // A key of another length leaves the frame empty, while the text cell below still shows what
    // there is.
    barras_->Visible = chave.size() == 44;
    chave_->Caption = AgruparChaveEmBlocos(chave);

    // A protocol text given in the component replaces the document's own. Otherwise the number and
    // the receipt time are joined, and with neither the cell stays blank.
    QString protocolo = DACTeComponente ? DACTeComponente->Protocolo : QString();
    if (protocolo.isEmpty() && !c.procCTe.nProt.isEmpty())
        protocolo = c.procCTe.nProt + QStringLiteral(" - ") + DataHora(c.procCTe.dhRecbto);
    protocolo_->Caption = protocolo;

    tipoCTe_->Caption = TextoTipoCTe(c.ide.tpCTe);
    tipoServico_->Caption = TextoTipoServico(c.ide.tpServ);
    // The payer is looked for in ide.toma4, then in the root toma, and last in the role given by
    // toma03. PreencherDados follows the same order for the payer's box, so the two must change
    // together or the role and the box would disagree.
    const bool outros = !c.ide.toma4.xNome.isEmpty();
    tomadorTipo_->Caption = TextoTomador(outros                    ? Ttoma::tmOutros
                                         : !c.toma.xNome.isEmpty() ? c.toma.toma
                                                                   : c.ide.toma03.toma);
    cfop_->Caption = QString::number(c.ide.CFOP) + QStringLiteral(" - ") + c.ide.natOp;
    inicio_->Caption = c.ide.xMunIni + QStringLiteral(" - ") + c.ide.UFIni;
    termino_->Caption = c.ide.xMunFim + QStringLiteral(" - ") + c.ide.UFFim;

    const QString marca = MarcaSituacao();
    situacao_->Caption = marca;
    situacao_->Visible = !marca.isEmpty();
    const bool homologacao = c.ide.tpAmb == TFisTipoAmbiente::taHomologacao;
    homologacao_->Caption =
        homologacao ? QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - CT-E SEM VALOR FISCAL") : QString();
    homologacao_->Visible = homologacao;
    // Set in both cases, because an earlier run may have moved the label.
    homologacao_->Top = situacao_->Visible ? 24 : 2;
    // With neither warning the band is hidden, so it leaves no gap above the parties.
    rlbSituacao->Visible = situacao_->Visible || homologacao;

    if (DACTeComponente) {
        sistema_->Caption = DACTeComponente->Sistema;
        if (!DACTeComponente->Usuario.isEmpty())
            sistema_->Caption += QStringLiteral(" - ") + DACTeComponente->Usuario;
        for (const auto &ctrl : rlbRodape->Controls)
            if (ctrl->Tag == 1)
                DefinirTextoRL(ctrl.get(), DACTeComponente->Site);
    }
}

void TfrlDACTeRLRetrato::PreencherDados()
{
    const TCTe &c = *CTeImpresso;
    PreencherParte(remetente_.linhas,
                   {c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, &c.rem.enderReme});
    PreencherParte(destinatario_.linhas,
                   {c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, &c.dest.enderDest});
    PreencherParte(expedidor_.linhas,
                   {c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, &c.exped.enderExped});
    PreencherParte(recebedor_.linhas,
                   {c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, &c.receb.enderReceb});
    TDadosParte tomador;
    if (!c.ide.toma4.xNome.isEmpty()) {
        const TToma4 &t = c.ide.toma4;
        tomador = {t.xNome, t.CNPJCPF, t.IE, t.fone, &t.enderToma};
    } else if (!c.toma.xNome.isEmpty()) {
        tomador = {c.toma.xNome, c.toma.CNPJCPF, c.toma.IE, c.toma.fone, &c.toma.enderToma};
    } else {
        // Here the payer is one of the parties already in the document, so its data are taken from
        // there. tmOutros has no such party and leaves the box blank, as a payer of that kind is
        // read from toma4 above.
        switch (c.ide.toma03.toma) {
        case Ttoma::tmRemetente:
            tomador = {c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, &c.rem.enderReme};
            break;
        case Ttoma::tmExpedidor:
            tomador = {c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone,
                       &c.exped.enderExped};
            break;
        case Ttoma::tmRecebedor:
            tomador = {c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone,
                       &c.receb.enderReceb};
            break;
        case Ttoma::tmDestinatario:
            tomador = {c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, &c.dest.enderDest};
            break;
        case Ttoma::tmOutros:
            break;
        }
    }
    PreencherParte(tomador_.linhas, tomador);

    // The simplified CT-e holds its cargo, its components (by leg) and its totals at the root.
    const bool simplificado =
        c.ide.tpCTe == TtpCTe::ctCTeSimp || c.ide.tpCTe == TtpCTe::ctSubstCTeSimp;
    // A reference to the part of the document that applies, so nothing is copied and the code
    // below needs no further test for the cargo.
    const TInfCarga &carga = simplificado ? c.infCarga : c.infCTeNorm.infCarga;
    produto_->Caption = carga.proPred;
    outrasCaracteristicas_->Caption = carga.xOutCat;
    valorCarga_->Caption = Dinheiro(carga.vCarga);
    // Each measure becomes its name, the amount with four decimals and the unit; they are joined
    // on one line with three spaces between them.
    QStringList quantidades;
    for (int i = 0; i < carga.infQ.Count(); ++i) {
        const TInfQCollectionItem &q = *carga.infQ.Items(i);
        quantidades << q.tpMed + QStringLiteral(": ") +
                           FormatarNumeroBR(QStringLiteral(",0.0000"), q.qCarga.ToDouble()) + u' ' +
                           TextoUnidade(q.cUnid);
    }
    quantidades_->Caption = quantidades.join(QStringLiteral("   "));

    // Two parallel lists: each step must append to both, or the names and values in the side by
    // side memos would no longer line up.
    QStringList nomes, valores;
    const auto componentes = [&](const TCompCollection &lista) {
        for (int i = 0; i < lista.Count(); ++i) {
            nomes << lista.Items(i)->xNome;
            valores << Dinheiro(lista.Items(i)->vComp);
        }
    };
    if (simplificado) {
        for (int d = 0; d < c.det.Count(); ++d) {
            const TdetCollectionItem &trecho = *c.det.Items(d);
            // A leg without components still gets one line, with its route as the name and its own
            // price as the value. One leg with two components and one with none give three lines.
            if (trecho.Comp.Count() > 0) {
                componentes(trecho.Comp);
            } else {
                nomes << trecho.xMunIni + QStringLiteral(" - ") + trecho.xMunFim;
                valores << Dinheiro(trecho.vPrest);
            }
        }
    } else {
        componentes(c.vPrest.Comp);
    }
    componentesNomes_->Lines = nomes;
    componentesValores_->Lines = valores;
    // The totals are those stated in the document, not a sum of the lines above.
    valorTotal_->Caption = Dinheiro(simplificado ? c.total.vTPrest : c.vPrest.vTPrest);
    valorReceber_->Caption = Dinheiro(simplificado ? c.total.vTRec : c.vPrest.vRec);

    const TICMS &icms = c.imp.ICMS;
    // Groups that carry no amounts leave these variables untouched, and the four cells then show
    // the default value. The reduction is assigned only by the groups that have one.
    Currency base, aliquota, valor, reducao;
    QString descricao;
    switch (icms.Grupo()) {
    case TGrupoICMSCTe::ICMS00:
        base = icms.ICMS00.vBC;
        aliquota = icms.ICMS00.pICMS;
        valor = icms.ICMS00.vICMS;
        descricao = QStringLiteral("TRIBUTAÇÃO NORMAL DO ICMS");
        break;
    case TGrupoICMSCTe::ICMS20:
        base = icms.ICMS20.vBC;
        aliquota = icms.ICMS20.pICMS;
        valor = icms.ICMS20.vICMS;
        reducao = icms.ICMS20.pRedBC;
        descricao = QStringLiteral("TRIBUTAÇÃO COM BC REDUZIDA DO ICMS");
        break;
    case TGrupoICMSCTe::ICMS45:
        // Within this group 40 and 41 have their own texts, and every other code prints as
        // deferred.
        descricao = icms.SituacaoTributaria == TCSTIcms::cst40 ? QStringLiteral("ICMS ISENÇÃO")
                    : icms.SituacaoTributaria == TCSTIcms::cst41
                        ? QStringLiteral("ICMS NÃO TRIBUTADA")
                        : QStringLiteral("ICMS DIFERIDO");
        break;
    case TGrupoICMSCTe::ICMS60:
        // This group has no base, rate or amount of its own here, so the cells show the values of
        // the tax withheld earlier.
        base = icms.ICMS60.vBCSTRet;
        aliquota = icms.ICMS60.pICMSSTRet;
        valor = icms.ICMS60.vICMSSTRet;
        descricao = QStringLiteral("ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA");
        break;
    case TGrupoICMSCTe::ICMS90:
        base = icms.ICMS90.vBC;
        aliquota = icms.ICMS90.pICMS;
        valor = icms.ICMS90.vICMS;
        reducao = icms.ICMS90.pRedBC;
        descricao = QStringLiteral("ICMS OUTROS");
        break;
    case TGrupoICMSCTe::ICMSOutraUF:
        base = icms.ICMSOutraUF.vBCOutraUF;
        aliquota = icms.ICMSOutraUF.pICMSOutraUF;
        valor = icms.ICMSOutraUF.vICMSOutraUF;
        reducao = icms.ICMSOutraUF.pRedBCOutraUF;
        descricao = QStringLiteral("ICMS DEVIDO À UF DE ORIGEM DA PRESTAÇÃO");
        break;
    case TGrupoICMSCTe::ICMSSN:
        descricao = QStringLiteral("SIMPLES NACIONAL");
        break;
    case TGrupoICMSCTe::Nenhum:
        break;
    }
    const QString codigo = CSTIcmsToStr(icms.SituacaoTributaria);
    // The code goes before the description only when there is one, so an empty code leaves no
    // leading dash.
    cst_->Caption = codigo.isEmpty() ? descricao : codigo + QStringLiteral(" - ") + descricao;
    baseCalculo_->Caption = Dinheiro(base);
    aliquota_->Caption = Dinheiro(aliquota);
    valorICMS_->Caption = Dinheiro(valor);
    reducao_->Caption = Dinheiro(reducao);
}

void TfrlDACTeRLRetrato::PreencherObservacoes()
{
    const TCTe &c = *CTeImpresso;
    // The order is the general remark, the issuer's fields, the tax authority's fields and last
    // the additional tax information. The two single texts are skipped when empty, so they add no
    // blank lines.
    QStringList linhas;
    if (!c.Compl.xObs.isEmpty())
        linhas << c.Compl.xObs;
    for (int i = 0; i < c.Compl.ObsCont.Count(); ++i) {
        const TObsContCollectionItem &o = *c.Compl.ObsCont.Items(i);
        linhas << o.xCampo + QStringLiteral(": ") + o.xTexto;
    }
    for (int i = 0; i < c.Compl.ObsFisco.Count(); ++i) {
        const TObsContCollectionItem &o = *c.Compl.ObsFisco.Items(i);
        linhas << o.xCampo + QStringLiteral(": ") + o.xTexto;
    }
    if (!c.imp.infAdFisco.isEmpty())
        linhas << c.imp.infAdFisco;
    observacoes_->Lines = linhas;

    const bool rodoviario = c.ide.modal == TModal::mdRodoviario;
    modalTitulo_->Caption =
        QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL ") + TextoModal(c.ide.modal);
    // Written for both outcomes, so a form used again for another modal gets the right state. The
    // cells are still filled below when they are hidden.
    for (TRLControl *ctrl : modalRodoviario_)
        ctrl->Visible = rodoviario;
    // The same test as `simplificado` in PreencherDados: the simplified types keep the road data
    // at the root. Both places must list the same types.
    const TRodo &rodo = c.ide.tpCTe == TtpCTe::ctCTeSimp || c.ide.tpCTe == TtpCTe::ctSubstCTeSimp
                            ? c.infModal.rodo
                            : c.infCTeNorm.rodo;
    rntrc_->Caption = rodo.RNTRC;
    ciot_->Caption = rodo.CIOT;
    previsao_->Caption = Data(rodo.dPrev);
    // Whatever is not ltSim prints as "NÃO", so the cell is never blank.
    lotacao_->Caption = rodo.lota == Tlota::ltSim ? QStringLiteral("SIM") : QStringLiteral("NÃO");
}

} // namespace fiscte
