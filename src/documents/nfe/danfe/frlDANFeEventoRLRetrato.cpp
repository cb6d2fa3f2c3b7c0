/*
 * Lays out and fills the A4 print of one NF-e event. The constructor creates the bands and
 * controls once and files the named ones in controles_; RLEventoBeforePrint then runs on the
 * report's BeforePrint and writes the values into those controls by name. The names are therefore
 * the contract between the two halves: a string changed on one side must change on the other. The
 * event type decides which bands show, which texts are written and where the watermark goes.
 * Heights that depend on text are measured last, once the texts are in place.
 */
#include "documents/nfe/danfe/frlDANFeEventoRLRetrato.h"

#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/ControlesRL.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

namespace {

// Marks the controls that hold printed values, set by Celula and Memo. RLEventoBeforePrint looks
// for this tag to apply the configured bold to values while captions keep their own weight.
constexpr int kTagValorEvento = 70;
constexpr int kTagRotuloEvento = 10;

// In this format "nn" stands for minutes, because "mm" already means the month.
QString DataHoraEvento(const QDateTime &data)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), data);
}

// Takes the text by value, so the event's own string stays unchanged while the configured
// separator becomes a line break.
QString LinhasEvento(QString texto, const QString &quebra)
{
    // An empty separator has to be skipped: QString::replace matches an empty string at every
    // position and would put a line break between all the characters.
    if (!quebra.isEmpty())
        texto.replace(quebra, QStringLiteral("\r\n"));
    return texto;
}

} // namespace

// Positions are in the report's own units on a content width of 740. Texts given here are design
// captions; the value controls stay empty or keep their placeholder until RLEventoBeforePrint
// runs.
TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato()
{
    RLEvento.Title = QStringLiteral("Danfe Retrato ");
    RLEvento.DefaultFont = FonteRL(QStringLiteral("Arial"), 13);
    RLEvento.MarginLeft = RLEvento.MarginRight = RLEvento.MarginTop = RLEvento.MarginBottom = 7;
    RLEvento.Watermark.Width = 353;
    RLEvento.Watermark.Height = 245;
    RLEvento.Watermark.Center = true;
    RLEvento.Watermark.Scaled = true;
    // Creates a band and records it in bandas_ in creation order. That list later drives the font
    // changes and the watermark's position, so a band added straight to RLEvento would miss both.
    // The footer is left out of AutoSize because its height is set by hand.
    const auto banda = [this](TRLBandType tipo) {
        TRLBand *b = RLEvento.AddBand(tipo);
        b->AutoSize = tipo != TRLBandType::Footer;
        bandas_.push_back(b);
        return b;
    };
    // Adds a frame across the full width and returns it, so a caller can register it when its
    // height has to change later.
    const auto moldura = [](TRLBand &b, int topo, int altura) {
        auto *d = b.Add<TRLDraw>();
        d->Top = topo;
        d->Width = 740;
        d->Height = altura;
        return d;
    };

    rlbCabecalho = banda(TRLBandType::Header);
    moldura(*rlbCabecalho, 0, 74);
    auto *logo = rlbCabecalho->Add<TRLImage>();
    logo->Left = 4;
    logo->Top = 4;
    logo->Width = 100;
    logo->Height = 66;
    logo->Center = true;
    logo->Scaled = true;
    controles_.insert(QStringLiteral("rliLogo"), logo);
    Rotulo(*rlbCabecalho, QStringLiteral("rllTitulo"), 8, 8, 730, QStringLiteral("NOME DO EVENTO"),
           16, true, TRLAlignment::Center);
    Rotulo(*rlbCabecalho, QStringLiteral("rllLinha1"), 8, 32, 730,
           QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado "
                          "abaixo."),
           13, false, TRLAlignment::Center);
    Rotulo(*rlbCabecalho, QStringLiteral("rllLinha2"), 8, 50, 730,
           QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 13, false,
           TRLAlignment::Center);

    rlbNFe = banda(TRLBandType::Title);
    Rotulo(*rlbNFe, QString(), 2, 6, 400, QStringLiteral("NOTA FISCAL ELETRÔNICA"), 13, true);
    // The cells of a row touch each other: 70 + 70 + 120 + 130 gives 390, which is also the width
    // of the key cell below. The barcode takes the space to the right, from 400 to 730.
    Celula(*rlbNFe, QStringLiteral("rllModelo"), 0, 24, 70, QStringLiteral("MODELO"));
    Celula(*rlbNFe, QStringLiteral("rllSerie"), 70, 24, 70, QStringLiteral("SÉRIE"));
    Celula(*rlbNFe, QStringLiteral("rllNumNF"), 140, 24, 120, QStringLiteral("NÚMERO"));
    Celula(*rlbNFe, QStringLiteral("rllEmissao"), 260, 24, 130,
           QStringLiteral("MÊS / ANO DA EMISSÃO"));
    Celula(*rlbNFe, QStringLiteral("rllChave"), 0, 54, 390, QStringLiteral("CHAVE DE ACESSO"));
    auto *barras = rlbNFe->Add<TRLBarcode>();
    barras->Left = 400;
    barras->Top = 28;
    barras->Width = 330;
    barras->Height = 50;
    controles_.insert(QStringLiteral("rlbCodigoBarras"), barras);

    rlbEvento = banda(TRLBandType::Title);
    Rotulo(*rlbEvento, QStringLiteral("rllNomeEvento"), 2, 6, 736, QString(), 13, true);
    // Three rows of cells 30 high, at 24, 54 and 84. Each row adds up to 740, for example 100 +
    // 320 + 160 + 160 in the second, so widening one cell means narrowing another.
    Celula(*rlbEvento, QStringLiteral("rllOrgao"), 0, 24, 100, QStringLiteral("ORGAO"));
    Celula(*rlbEvento, QStringLiteral("rllTipoAmbiente"), 100, 24, 320, QStringLiteral("AMBIENTE"));
    Celula(*rlbEvento, QStringLiteral("rllEmissaoEvento"), 420, 24, 320,
           QStringLiteral("DATA / HORA DO EVENTO"));
    Celula(*rlbEvento, QStringLiteral("rllTipoEvento"), 0, 54, 100, QStringLiteral("EVENTO"));
    Celula(*rlbEvento, QStringLiteral("rllDescricaoEvento"), 100, 54, 320,
           QStringLiteral("DESCRIÇÃO DO EVENTO"));
    Celula(*rlbEvento, QStringLiteral("rllSequenciaEvento"), 420, 54, 160,
           QStringLiteral("SEQUÊNCIA DO EVENTO"));
    Celula(*rlbEvento, QStringLiteral("rllVersaoEvento"), 580, 54, 160,
           QStringLiteral("VERSÃO DO EVENTO"));
    Celula(*rlbEvento, QStringLiteral("rllStatus"), 0, 84, 420, QStringLiteral("STATUS"));
    Celula(*rlbEvento, QStringLiteral("rllProtocolo"), 420, 84, 160, QStringLiteral("PROTOCOLO"));
    Celula(*rlbEvento, QStringLiteral("rllDataHoraRegistro"), 580, 84, 160,
           QStringLiteral("DATA / HORA DO REGISTRO"));

    rlbJustificativa = banda(TRLBandType::Title);
    Rotulo(*rlbJustificativa, QString(), 2, 6, 400, QStringLiteral("JUSTIFICATIVA"), 13, true);
    Memo(*rlbJustificativa, QStringLiteral("rlmJustificativa"), 24);

    rlbEmitente = banda(TRLBandType::Title);
    Rotulo(*rlbEmitente, QString(), 2, 6, 400, QStringLiteral("EMITENTE"), 13, true);
    Partes(*rlbEmitente, QStringLiteral("Emit"));
    rlbDestinatario = banda(TRLBandType::Title);
    Rotulo(*rlbDestinatario, QString(), 2, 6, 400, QStringLiteral("DESTINATÁRIO / REMETENTE"), 13,
           true);
    Partes(*rlbDestinatario, QStringLiteral("Dest"));

    rlbCondUso = banda(TRLBandType::Title);
    Rotulo(*rlbCondUso, QStringLiteral("RLLabel21"), 2, 6, 400, QStringLiteral("CONDIÇÕES DE USO"),
           13, true);
    // This frame is registered, unlike the header's, because it is resized to its memo and hidden
    // for some event types.
    controles_.insert(QStringLiteral("RLDraw50"), moldura(*rlbCondUso, 22, 20));
    Memo(*rlbCondUso, QStringLiteral("rlmCondUso"), 26);
    Rotulo(*rlbCondUso, QStringLiteral("RLLabel6"), 2, 50, 300, QStringLiteral("CORREÇÃO"), 13,
           true);

    rlbCorrecao = banda(TRLBandType::Summary);
    // The frame must stay the first control added to this band: RLEventoBeforePrint resizes it
    // through Controls.front(), not by name.
    moldura(*rlbCorrecao, 0, 20);
    Memo(*rlbCorrecao, QStringLiteral("rlmCorrecao"), 4);

    rlbUsuario = banda(TRLBandType::Footer);
    rlbUsuario->Height = 16;
    rlbUsuario->AlignToBottom = true;
    Rotulo(*rlbUsuario, QStringLiteral("rllUsuario"), 0, 3, 440, QString(), 7);
    Rotulo(*rlbUsuario, QStringLiteral("rllSistema"), 440, 3, 300, QString(), 8, false,
           TRLAlignment::Right);

    // The handler captures this, so the object must stay alive, at the same address, for as long
    // as the report can print.
    RLEvento.BeforePrint = [this](TRLReport &, bool &) { RLEventoBeforePrint(); };
}

// Creates a label in Arial and files it under its name when it has one. The tag defaults to 0, so
// a plain label does not follow the configured bold.
TRLLabel *TfrlDANFeEventoRLRetrato::Rotulo(TRLBand &banda, const QString &nome, int esquerda,
                                           int topo, int largura, const QString &texto, int pixels,
                                           bool negrito, TRLAlignment alinhamento, int tag)
{
    TRLLabel *l = RotuloRL(banda, esquerda, topo, largura, texto,
                           FonteRL(QStringLiteral("Arial"), pixels, negrito), alinhamento);
    l->Tag = tag;
    // Fixed captions pass an empty name and stay out of the map; otherwise they would all share
    // one key and replace each other.
    if (!nome.isEmpty())
        controles_.insert(nome, l);
    return l;
}

// CelulaRL draws the titled box and returns the label for the value. Only that label is tagged and
// registered, so Definir on the cell's name changes the value and leaves the title alone.
void TfrlDANFeEventoRLRetrato::Celula(TRLBand &banda, const QString &nome, int esquerda, int topo,
                                      int largura, const QString &titulo)
{
    const QString familia = QStringLiteral("Arial");
    TRLLabel *valor = CelulaRL(banda, esquerda, topo, largura, 30, titulo, FonteRL(familia, 7),
                               FonteRL(familia, 12, true));
    valor->Tag = kTagValorEvento;
    controles_.insert(nome, valor);
}

// The width of 732 leaves 4 on each side of the 740 frame. No height is set here;
// RLEventoBeforePrint measures the text where a frame has to fit it.
TRLMemo *TfrlDANFeEventoRLRetrato::Memo(TRLBand &banda, const QString &nome, int topo)
{
    auto *m = banda.Add<TRLMemo>();
    m->Left = 4;
    m->Top = topo;
    m->Width = 732;
    m->Font = FonteRL(QStringLiteral("Arial"), 12);
    m->Tag = kTagValorEvento;
    controles_.insert(nome, m);
    return m;
}

// Builds the same block for both parties, with names made from the prefix: "Emit" gives
// "rllEmitNome", "Dest" gives "rllDestNome". PreencherParte builds the names the same way, so the
// suffixes in the two methods must match.
void TfrlDANFeEventoRLRetrato::Partes(TRLBand &banda, const QString &p)
{
    const QString r = QStringLiteral("rll") + p;
    Celula(banda, r + QStringLiteral("Nome"), 0, 24, 500, QStringLiteral("NOME / RAZÃO SOCIAL"));
    Celula(banda, r + QStringLiteral("CNPJ"), 500, 24, 240, QStringLiteral("CNPJ / CPF"));
    Celula(banda, r + QStringLiteral("Endereco"), 0, 54, 380, QStringLiteral("ENDEREÇO"));
    Celula(banda, r + QStringLiteral("Bairro"), 380, 54, 240, QStringLiteral("BAIRRO / DISTRITO"));
    Celula(banda, r + QStringLiteral("CEP"), 620, 54, 120, QStringLiteral("CEP"));
    Celula(banda, r + QStringLiteral("Municipio"), 0, 84, 380, QStringLiteral("MUNICÍPIO"));
    Celula(banda, r + QStringLiteral("Fone"), 380, 84, 160, QStringLiteral("FONE / FAX"));
    Celula(banda, r + QStringLiteral("UF"), 540, 84, 50, QStringLiteral("UF"));
    Celula(banda, r + QStringLiteral("IE"), 590, 84, 150, QStringLiteral("INSCRIÇÃO ESTADUAL"));
}

QString TfrlDANFeEventoRLRetrato::Texto(const QString &nome) const
{
    return TextoRL(Controle(nome));
}

// The name must be one registered by the constructor, since Controle returns null for an unknown
// one.
void TfrlDANFeEventoRLRetrato::Definir(const QString &nome, const QString &texto)
{
    DefinirTextoRL(Controle(nome), texto);
}

// Fills the block that Partes created for the same prefix. The document, postal code and phone go
// through their formatters; the other fields print as received.
void TfrlDANFeEventoRLRetrato::PreencherParte(const QString &p, const QString &nome,
                                              const QString &documento, const QString &endereco,
                                              const QString &bairro, int cep,
                                              const QString &municipio, const QString &fone,
                                              const QString &uf, const QString &ie)
{
    const QString r = QStringLiteral("rll") + p;
    Definir(r + QStringLiteral("Nome"), nome);
    Definir(r + QStringLiteral("CNPJ"), FormatarCNPJCPFRL(documento));
    Definir(r + QStringLiteral("Endereco"), endereco);
    Definir(r + QStringLiteral("Bairro"), bairro);
    Definir(r + QStringLiteral("CEP"), FormatarCEPRL(cep));
    Definir(r + QStringLiteral("Municipio"), municipio);
    Definir(r + QStringLiteral("Fone"), FormatarFoneRL(fone));
    Definir(r + QStringLiteral("UF"), uf);
    Definir(r + QStringLiteral("IE"), ie);
}

// Works in a fixed order: fonts and band visibility, values, texts by event type, measured
// heights, then the watermark and footer. It reads the InfEvento, RetInfEvento and detEvento
// pointers directly, so an event must arrive with all three set.
void TfrlDANFeEventoRLRetrato::RLEventoBeforePrint()
{
    // Without an event or a component it returns before changing anything, so the layout keeps its
    // current texts.
    if (!EventoImpresso || !DANFeComponente)
        return;
    TFisNFeDANFeRL &d = *DANFeComponente;
    const EventoNFe::TInfEvento &ev = *EventoImpresso->InfEvento;
    const EventoNFe::TRetInfEvento &ret = *EventoImpresso->RetInfEvento;
    const EventoNFe::TDetEvento &det = *ev.detEvento;
    using T = TTipoEventoDFe;
    const T tipo = ev.tpEvento;

    // 1. Set-up.
    TDFeReportFortes::AplicarMargens(RLEvento, d);
    const TFonte &fonte = d.Fonte();
    AplicarNomeFonteRL(bandas_, fonte.Nome);
    // Value cells are created bold, so a configuration without bold turns them to normal weight
    // here; untagged controls are not touched.
    for (TRLBand *b : bandas_)
        for (const auto &c : b->Controls)
            if (c->Tag == kTagValorEvento)
                c->Font.setBold(fonte.Negrito);
    // The party data come only from the note. Without one both bands are hidden, and the filling
    // step further down is skipped too.
    rlbEmitente->Visible = NotaImpressa != nullptr;
    rlbDestinatario->Visible = NotaImpressa != nullptr;
    const bool justificativa =
        tipo == T::tevCancelamento || tipo == T::tevManifDestConfirmacao ||
        tipo == T::tevManifDestCiencia || tipo == T::tevManifDestDesconhecimento ||
        tipo == T::tevManifDestOperNaoRealizada || tipo == T::tevCancelamentoPorSubstituicao;
    // The correction letter uses the conditions and correction bands, justified events only the
    // justification, and EPEC the conditions band as a place for its summary. A type outside these
    // branches leaves the three bands as they were.
    if (tipo == T::tevCCe) {
        rlbJustificativa->Visible = false;
        rlbCondUso->Visible = true;
        rlbCorrecao->Visible = true;
    } else if (justificativa) {
        rlbJustificativa->Visible = true;
        rlbCondUso->Visible = false;
        rlbCorrecao->Visible = false;
    } else if (tipo == T::tevEPECNFe) {
        rlbJustificativa->Visible = false;
        rlbCondUso->Visible = true;
        rlbCorrecao->Visible = false;
    }

    // 2. Values.
    auto *logo = static_cast<TRLImage *>(Controle(QStringLiteral("rliLogo")));
    const bool comLogo = TDFeReportFortes::CarregarImagemLogo(*logo, d.Logo);
    // With a logo the header texts start further right and get narrower, but their right edge
    // stays at 738: 88 + 650 or 8 + 730.
    for (const char *n : {"rllTitulo", "rllLinha1", "rllLinha2"}) {
        TRLControl *c = Controle(QString::fromLatin1(n));
        c->Left = comLogo ? 88 : 8;
        c->Width = comLogo ? 650 : 730;
    }
    // Cleared first so that an image from an earlier print does not remain when the path is now
    // empty or no longer points to a file.
    RLEvento.Watermark.Picture = QImage();
    if (!d.MarcadAgua.isEmpty() && QFileInfo(d.MarcadAgua).isFile())
        RLEvento.Watermark.LoadFromFile(d.MarcadAgua);
    // Centres the image on the width of 740; a width of 353 gives a left of about 194.
    RLEvento.Watermark.Left = 740 / 2 - RLEvento.Watermark.Width / 2;

    // The fields are cut from fixed positions of the 44-character access key: year and month at 2,
    // model at 20, series at 22 and number at 25. With "2403" at position 2 the emission reads
    // "03/24", and a number of "000001234" prints as "000.001.234". This works even when no note
    // is given.
    const QString chave = ev.chNFe;
    Definir(QStringLiteral("rllModelo"), chave.mid(20, 2));
    Definir(QStringLiteral("rllSerie"), chave.mid(22, 3));
    Definir(QStringLiteral("rllNumNF"),
            chave.mid(25, 3) + u'.' + chave.mid(28, 3) + u'.' + chave.mid(31, 3));
    Definir(QStringLiteral("rllEmissao"), chave.mid(4, 2) + u'/' + chave.mid(2, 2));
    Definir(QStringLiteral("rllChave"), AgruparChaveEmBlocos(chave));
    // The cast is unchecked, so this name must stay registered with a TRLBarcode. The same holds
    // for the logo and memo casts in this method.
    static_cast<TRLBarcode *>(Controle(QStringLiteral("rlbCodigoBarras")))->Value = chave;

    Definir(QStringLiteral("rllOrgao"), QString::number(ev.GetcOrgao()));
    // Everything other than production prints as homologation, so an unexpected value can never
    // pass as a production event.
    Definir(QStringLiteral("rllTipoAmbiente"), ev.tpAmb == TFisTipoAmbiente::taProducao
                                                   ? QStringLiteral("PRODUÇÃO")
                                                   : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR "
                                                                    "FISCAL"));
    Definir(QStringLiteral("rllEmissaoEvento"), DataHoraEvento(ev.dhEvento));
    Definir(QStringLiteral("rllTipoEvento"), ev.GetTipoEvento());
    Definir(QStringLiteral("rllDescricaoEvento"), ev.GetDescEvento());
    Definir(QStringLiteral("rllSequenciaEvento"), QString::number(ev.nSeqEvento));
    Definir(QStringLiteral("rllVersaoEvento"), ev.verEvento);
    // A status of 0 means there is no reply to show and leaves the cell blank; otherwise code and
    // reason are joined as "135 - reason".
    Definir(QStringLiteral("rllStatus"),
            ret.cStat != 0 ? QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo
                           : QString());
    Definir(QStringLiteral("rllProtocolo"), ret.nProt);
    // An unset date may still be valid, as the RTL's zero date is 30/12/1899. The lower limit of
    // 1900 makes it print blank.
    Definir(QStringLiteral("rllDataHoraRegistro"),
            ret.dhRegEvento.isValid() && ret.dhRegEvento.date() >= QDate(1900, 1, 1)
                ? DataHoraEvento(ret.dhRegEvento)
                : QString());

    if (const TNFe *n = NotaImpressa) {
        const TenderEmit &e = n->emit.enderEmit;
        // The complement is added with a space only when present: "Rua A, 10 Sala 2" or just "Rua
        // A, 10".
        PreencherParte(QStringLiteral("Emit"), n->emit.xNome, n->emit.CNPJCPF,
                       e.xLgr + QStringLiteral(", ") + e.nro +
                           (e.xCpl.isEmpty() ? QString() : u' ' + e.xCpl),
                       e.xBairro, e.CEP, e.xMun, e.fone, e.UF, n->emit.IE);
        const TEnderDest &t = n->dest.enderDest;
        PreencherParte(QStringLiteral("Dest"), n->dest.xNome, n->dest.CNPJCPF,
                       t.xLgr + QStringLiteral(", ") + t.nro +
                           (t.xCpl.isEmpty() ? QString() : u' ' + t.xCpl),
                       t.xBairro, t.CEP, t.xMun, t.fone, t.UF, n->dest.IE);
    }

    const QString quebra = d.ObterQuebraDeLinha();
    // Some event types hide these controls below, so they are shown again first; otherwise a later
    // print of another type would inherit the hidden state.
    for (const char *n : {"RLDraw50", "RLLabel21", "rlmCondUso", "RLLabel6"})
        Controle(QString::fromLatin1(n))->Visible = true;
    // The event's own description is the default title; EPEC replaces it in the switch.
    Definir(QStringLiteral("rllTitulo"), det.descEvento);
    // Hides the contents of the conditions band one by one, plus the whole correction band, for
    // events that have neither conditions nor a correction.
    const auto esconderCondicoes = [this] {
        for (const char *n : {"RLDraw50", "RLLabel21", "rlmCondUso", "RLLabel6"})
            Controle(QString::fromLatin1(n))->Visible = false;
        rlbCorrecao->Visible = false;
    };
    const auto valor = [](double v) {
        return FormatarNumeroBR(QStringLiteral("#,###,###,###,##0.00"), v);
    };
    switch (tipo) {
    case T::tevCCe: {
        Definir(QStringLiteral("RLLabel21"), QStringLiteral("CONDIÇÕES DE USO"));
        QString condicoes = LinhasEvento(det.xCondUso(), quebra);
        // Puts the first roman-numbered item on its own line: "uso: I - x" becomes "uso:" followed
        // by "I - x". Every ": I" in the text is split this way.
        condicoes.replace(QStringLiteral(": I"), QStringLiteral(":\r\nI"));
        Definir(QStringLiteral("rlmCondUso"), condicoes);
        Definir(QStringLiteral("rlmCorrecao"), LinhasEvento(det.xCorrecao, quebra));
        break;
    }
    case T::tevCancelamento:
    case T::tevManifDestOperNaoRealizada:
        Definir(QStringLiteral("rlmJustificativa"), det.xJust);
        break;
    case T::tevEPECNFe:
        Definir(QStringLiteral("rllTitulo"),
                QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC"));
        Definir(QStringLiteral("RLLabel21"), QStringLiteral("DESCRIÇÃO"));
        // No correction follows an EPEC summary: its caption stays hidden.
        Controle(QStringLiteral("RLLabel6"))->Visible = false;
        // The summary borrows the conditions memo. The captions are padded to 16 characters before
        // the colon. The recipient is read through det.dest, which must be set for this type.
        Definir(QStringLiteral("rlmCondUso"),
                QStringLiteral("Destinatário    : ") + det.dest->CNPJCPF +
                    QStringLiteral("\r\nValor da Nota   : ") + valor(det.vNF.ToDouble()) +
                    QStringLiteral("\r\nValor do ICMS   : ") + valor(det.vICMS.ToDouble()) +
                    QStringLiteral("\r\nValor do ICMS ST: ") + valor(det.vST.ToDouble()));
        break;
    case T::tevCanPedProrrog1:
    case T::tevCanPedProrrog2:
        Definir(QStringLiteral("RLLabel21"), QStringLiteral("Identificação do Pedido Cancelado"));
        Definir(QStringLiteral("rlmCondUso"), det.idPedidoCancelado);
        break;
    case T::tevCancelamentoPorSubstituicao:
        // The referenced key goes on its own line below the justification, within the same memo.
        Definir(QStringLiteral("rlmJustificativa"),
                det.xJust + QStringLiteral("\r\n") + det.chNFeRef);
        break;
    case T::tevComprEntregaNFe:
        Definir(QStringLiteral("RLLabel21"), QStringLiteral("DESCRIÇÃO"));
        Definir(QStringLiteral("rlmCondUso"),
                QStringLiteral("Destinatário: ") + det.xNome +
                    QStringLiteral("\r\nData/Hora   : ") +
                    FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss"), det.dhEntrega) +
                    QStringLiteral("\r\nNum. Doc.   : ") + det.nDoc);
        break;
    case T::tevAtorInteressadoNFe: {
        Definir(QStringLiteral("RLLabel21"), QStringLiteral("ATOR"));
        // One line per authorised actor, in list order; an empty list gives an empty memo.
        QStringList atores;
        for (int i = 0; i < det.autXML->Count(); ++i)
            atores << QStringLiteral("CNPJ/CPF: ") + det.autXML->Items(i)->CNPJCPF;
        Definir(QStringLiteral("rlmCondUso"), atores.join(QStringLiteral("\r\n")));
        break;
    }
    case T::tevInsucessoEntregaNFe:
    case T::tevCancInsucessoEntregaNFe:
        Definir(QStringLiteral("rlmJustificativa"), det.xJustMotivo);
        esconderCondicoes();
        break;
    case T::tevConcFinanceira:
    case T::tevCancConcFinanceira:
        esconderCondicoes();
        break;
    default:
        break;
    }
    // Must follow the switch, because EPEC changes the title there; the event block then repeats
    // the final title.
    Definir(QStringLiteral("rllNomeEvento"), Texto(QStringLiteral("rllTitulo")));
    // The conditions' frame follows its memo.
    auto *memo = static_cast<TRLMemo *>(Controle(QStringLiteral("rlmCondUso")));
    // For a text 60 high the frame becomes 68 and, starting at 22, ends at 90. The correction
    // caption goes to 26 + 60 + 8 = 94, just below it. Both depend on the memo text, so this
    // cannot run before the switch.
    Controle(QStringLiteral("RLDraw50"))->Height = memo->MeasureHeight(memo->Width) + 8;
    Controle(QStringLiteral("RLLabel6"))->Top = memo->Top + memo->MeasureHeight(memo->Width) + 8;
    auto *correcao = static_cast<TRLMemo *>(Controle(QStringLiteral("rlmCorrecao")));
    // The memo starts 4 below the frame's top, so the extra 8 leaves 4 above and 4 below the text.
    rlbCorrecao->Controls.front()->Height = correcao->MeasureHeight(correcao->Width) + 8;

    // The watermark: centred on the top half of the page down to the correction band's end
    // (correction letter, EPEC) or the recipient band's end (justified events); elsewhere at
    // its design place.
    RLEvento.Watermark.Top = 300;
    TRLBand *referencia = tipo == T::tevCCe || tipo == T::tevEPECNFe ? rlbCorrecao
                          : justificativa                            ? rlbDestinatario
                                                                     : nullptr;
    // A reference band that starts at 500 and is 100 high ends at 600; half of that less half of a
    // 245 high watermark puts the top at about 178.
    if (referencia)
        RLEvento.Watermark.Top =
            (TopoBandaRL(bandas_, referencia) + AlturaBandaRL(*referencia)) / 2 -
            RLEvento.Watermark.Height / 2;

    auto *sistema = Controle(QStringLiteral("rllSistema"));
    Definir(QStringLiteral("rllSistema"), d.Sistema);
    sistema->Visible = !d.Sistema.isEmpty();
    Definir(QStringLiteral("rllUsuario"), QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                                              DataHoraEvento(QDateTime::currentDateTime()) +
                                              QStringLiteral(" - ") + d.Usuario);
    // The print time shares this label with the user, so an empty user hides both.
    Controle(QStringLiteral("rllUsuario"))->Visible = !d.Usuario.isEmpty();
}
