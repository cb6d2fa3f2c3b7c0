/*
 * Sums fiscal notes by key into two lists, one for the accounting report and one for the database,
 * then compares the lists both ways and writes what disagrees as text rows. Notes enter through
 * AcumulaNota, which adds amounts to the summary of the same exact key; ComparaNotas or
 * ComparaNotasRTF must run after both lists are filled. Lookups go through TChaveNotaConfronto,
 * whose level says how many fields count; the RTF variants may fall back to fewer fields. The
 * lists index their notes by pointer and share the Progresso of the TConfrontoFiscal that owns
 * them.
 */
#include "NotaConfronto.h"

#include "core/text/Texto.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <cstring>
#include <stdexcept>

namespace {

// Panel 2 shows a number at most this often.
constexpr qint64 IntervaloProgressoMs = 250;

const QString SituacaoCancelada = QStringLiteral("EX");

// MesmoTexto compares this text too, so a change of the format also changes which RTF pairs count
// as equal.
QString ValorConfronto(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

QString DireitaConfronto(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, u'd', false);
}

// The cells from the number to the end, each followed by "|"; with `rtf` the day, state and
// status after the series.
QString CelulasNota(const TNotaConfronto &n, bool rtf)
{
    QString linha;
    // The longest form, with `rtf`, takes 149 characters: 135 of cell widths and 14 bars.
    linha.reserve(160);
    linha += CentraConfronto(QString::number(n.Numero), 9) + u'|';
    linha += CentraConfronto(n.Serie, 5) + u'|';
    if (rtf) {
        linha += CentraConfronto(QString::number(n.Dia), 4) + u'|';
        linha += CentraConfronto(n.Uf, 4) + u'|';
        linha += CentraConfronto(n.Situacao, 4) + u'|';
    }
    linha += CentraConfronto(QString::number(n.Parceiro), 11) + u'|';
    linha += CentraConfronto(n.Cnpj, 18) + u'|';
    linha += CentraConfronto(QString::number(n.Cfop), 4) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.ValorContabil), 15) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.BaseIcms), 13) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.Aliquota), 5) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.ValorIcms), 13) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.ValorIsento), 15) + u'|';
    linha += DireitaConfronto(ValorConfronto(n.ValorOutros), 15) + u'|';
    return linha;
}

// Hundredths, halves to even, as the comparison of entries and exits PRN rounds.
qint64 Centavos(double valor)
{
    return Round(valor / 0.01);
}

bool MesmosCentavos(double a, double b)
{
    return Centavos(a) == Centavos(b);
}

// Two amounts agree when they would print alike in the critique rows; the direct test first spares
// formatting equal values.
bool MesmoTexto(double a, double b)
{
    return a == b || ValorConfronto(a) == ValorConfronto(b);
}

} // namespace

QString CentraConfronto(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, u'c', false);
}

// Besides naming the layout, this decides whether a list may search by looser keys and whether
// AcumulaNota shows the note numbers.
bool VarianteRTF(TVarianteConfronto variante)
{
    return variante == TVarianteConfronto::SaidasRTFCabecalho ||
           variante == TVarianteConfronto::SaidasRTFItens;
}

// Does nothing without a Mostra callback. ProcessaMensagens runs after the text is handed over,
// inside the loop of whoever is loading or comparing.
void TProgressoConfronto::Painel(int painel, const QString &texto)
{
    if (!Mostra)
        return;
    Mostra(painel, texto);
    if (ProcessaMensagens)
        ProcessaMensagens();
}

// The first number is shown at once; those that come before the interval has passed are dropped,
// not queued. Calls at 0, 100 and 260 ms show the first and the third.
void TProgressoConfronto::Numero(int numero)
{
    if (!Mostra)
        return;
    if (ultimo_.isValid() && ultimo_.elapsed() < IntervaloProgressoMs)
        return;
    // Restarted before the callbacks run, so the time they take counts towards the interval.
    ultimo_.start();
    Painel(2, QString::number(numero));
}

// Level 1 keeps the number alone; 2 adds the series, 3 the partner, 4 the company, 5 the CFOP and
// 6 the rate. Fields above the level keep their defaults, so two notes that differ only there give
// equal keys.
TChaveNotaConfronto TChaveNotaConfronto::De(const TNotaConfronto &nota, int nivel)
{
    TChaveNotaConfronto chave;
    chave.Nivel = nivel;
    chave.Numero = nota.Numero;
    if (nivel >= 2)
        chave.Serie = nota.Serie;
    if (nivel >= 3)
        chave.Parceiro = nota.Parceiro;
    if (nivel >= 4)
        chave.Empresa = nota.Empresa;
    if (nivel >= 5)
        chave.Cfop = nota.Cfop;
    if (nivel >= 6)
        chave.Aliquota = nota.Aliquota == 0 ? 0.0 : nota.Aliquota; // -0 is 0
    return chave;
}

// The rate is compared exactly, with no rounding, so rates that differ in a far decimal are
// different keys.
bool TChaveNotaConfronto::operator==(const TChaveNotaConfronto &o) const
{
    return Nivel == o.Nivel && Numero == o.Numero && Parceiro == o.Parceiro &&
           Empresa == o.Empresa && Cfop == o.Cfop && Aliquota == o.Aliquota && Serie == o.Serie;
}

size_t THashChaveNotaConfronto::operator()(const TChaveNotaConfronto &c) const
{
    quint64 bits = 0;
    // The rate is hashed by its bits, while == compares its value. This holds together because De
    // turns -0 into 0; otherwise equal keys could land on different hashes.
    std::memcpy(&bits, &c.Aliquota, sizeof bits);
    size_t h = qHash(c.Serie);
    for (const quint64 v : {quint64(c.Numero), quint64(c.Parceiro), quint64(c.Empresa),
                            quint64(c.Cfop), bits, quint64(c.Nivel)})
        h = h * 1000003u ^ size_t(qHash(v));
    return h;
}

// The exact level is 6 where the rate is part of the key and 5 elsewhere. SaidasRTFItens thus
// searches from 6 down to 1, SaidasRTFCabecalho from 5 down to 1, SaidasPRN only at 6 and Entradas
// only at 5.
TListaNotasConfronto::TListaNotasConfronto(TVarianteConfronto variante) : variante_(variante)
{
    const bool comAliquota =
        variante == TVarianteConfronto::SaidasPRN || variante == TVarianteConfronto::SaidasRTFItens;
    nivelExato_ = comAliquota ? 6 : 5;
    nivelMinimo_ = VarianteRTF(variante) ? 1 : nivelExato_;
}

// Position 0 is the note inserted last: with three notes, position 2 is the first one created.
const TNotaConfronto &TListaNotasConfronto::DaCabeca(int posicao) const
{
    return notas_.at(notas_.size() - 1 - size_t(posicao));
}

// Returns a pointer into the list, or nullptr when no note has the key. A level outside the
// variant's range throws, since no index is kept for it.
TNotaConfronto *TListaNotasConfronto::Localiza(const TChaveNotaConfronto &chave)
{
    if (chave.Nivel < nivelMinimo_ || chave.Nivel > nivelExato_)
        throw std::logic_error("nível de chave fora da variante do confronto");
    // The looser indices are built only at the first search that needs them; until then Insere
    // fills the exact one alone.
    if (chave.Nivel < nivelExato_ && !cascataMontada_)
        MontaCascata();
    const auto &indice = indices_[chave.Nivel];
    const auto achada = indice.find(chave);
    return achada == indice.end() ? nullptr : achada->second;
}

TNotaConfronto &TListaNotasConfronto::Insere(const TNotaConfronto &nota)
{
    // The indices keep the address of this element, so `notas_` must be a container that does not
    // move its elements when it grows.
    TNotaConfronto &nova = notas_.emplace_back(nota);
    // The newest of a key is the first from the head.
    indices_[nivelExato_][TChaveNotaConfronto::De(nova, nivelExato_)] = &nova;
    // MontaCascata does not run again once the flag is set, so later notes must enter the looser
    // indices here or those searches would miss them.
    if (cascataMontada_)
        for (int nivel = nivelMinimo_; nivel < nivelExato_; ++nivel)
            indices_[nivel][TChaveNotaConfronto::De(nova, nivel)] = &nova;
    return nova;
}

// Fills every index below the exact one. Summaries of number 100 with series 1 and then series 2
// share one level 1 key, which ends up pointing to series 2.
void TListaNotasConfronto::MontaCascata()
{
    // In order of creation, so the newest of each key stays.
    for (TNotaConfronto &nota : notas_)
        for (int nivel = nivelMinimo_; nivel < nivelExato_; ++nivel)
            indices_[nivel][TChaveNotaConfronto::De(nota, nivel)] = &nota;
    cascataMontada_ = true;
}

// Pointers obtained from Localiza or Insere are invalid after this. The flag goes back to false so
// that a refilled list builds its looser indices anew.
void TListaNotasConfronto::Libera()
{
    for (auto &indice : indices_)
        indice.clear();
    notas_.clear();
    cascataMontada_ = false;
}

// Two lines of the same exact key with 50.00 and 30.00 leave one summary of 80.00. Only the five
// amounts are added: day, state, status and document stay those of the first note, and so does the
// rate where the key has no rate.
void AcumulaNota(TListaNotasConfronto &lista, const TNotaConfronto &nota)
{
    if (lista.Progresso && VarianteRTF(lista.Variante()))
        lista.Progresso->Numero(nota.Numero);
    // Searching at the exact level alone keeps notes of different series or partners apart and
    // does not trigger the building of the looser indices.
    TNotaConfronto *existente = lista.Localiza(TChaveNotaConfronto::De(nota, lista.NivelExato()));
    if (!existente) {
        lista.Insere(nota);
        return;
    }
    existente->ValorContabil += nota.ValorContabil;
    existente->BaseIcms += nota.BaseIcms;
    existente->ValorIcms += nota.ValorIcms;
    existente->ValorIsento += nota.ValorIsento;
    existente->ValorOutros += nota.ValorOutros;
}

// Drops one field at a time and returns the first hit, so the closest match wins. In
// SaidasRTFItens, a note that differs only in company misses at 6, 5 and 4 and is found at 3. The
// match is not consumed: one summary can answer for several notes of the other list.
TNotaConfronto *LocalizaNota(TListaNotasConfronto &lista, const TNotaConfronto &nota,
                             bool somenteExata)
{
    const int ultimo = somenteExata ? lista.NivelExato() : lista.NivelMinimo();
    for (int nivel = lista.NivelExato(); nivel >= ultimo; --nivel)
        if (TNotaConfronto *achada = lista.Localiza(TChaveNotaConfronto::De(nota, nivel)))
            return achada;
    return nullptr;
}

QString LinhaCurtaConfronto(const TNotaConfronto &nota)
{
    return u'|' + CelulasNota(nota, false);
}

QString LinhaLongaConfronto(const QString &origem, const TNotaConfronto &nota)
{
    return u'|' + CentraConfronto(origem, 6) + u'|' + CelulasNota(nota, false);
}

QString LinhaLongaRTFConfronto(const QString &origem, const TNotaConfronto &nota)
{
    return u'|' + CentraConfronto(origem, 6) + u'|' + CelulasNota(nota, true);
}

// `tracos` leaves out the two bars, so it is the row width less 2: 133 for the short row, 140 for
// the long one and 155 for the long RTF one. A change of a cell width in CelulasNota must be
// carried to these numbers.
QString SeparadorConfronto(int tracos)
{
    return u'|' + RepeteCaractere(u'-', tracos) + u'|';
}

// `layoutImpresso` matters only for Entradas; the other variants have a fixed label, which marks
// the database row of each divergence.
TConfrontoFiscal::TConfrontoFiscal(TVarianteConfronto variante, bool layoutImpresso)
    : Variante(variante), ListaArquivo(variante), ListaBanco(variante)
{
    switch (variante) {
    case TVarianteConfronto::Entradas:
        RotuloSistema = layoutImpresso ? QStringLiteral("Orvalek") : QStringLiteral("Feldor");
        break;
    case TVarianteConfronto::SaidasPRN:
        RotuloSistema = QStringLiteral("Feldor");
        break;
    default:
        RotuloSistema = QStringLiteral("Orvalek");
    }
    ListaArquivo.Progresso = &Progresso;
    ListaBanco.Progresso = &Progresso;
}

// The moved lists still carry the address of the source's Progresso, so both are pointed at this
// object's own; otherwise they would report through an object that may be gone.
TConfrontoFiscal::TConfrontoFiscal(TConfrontoFiscal &&o) noexcept
    : Variante(o.Variante)
    , RotuloSistema(std::move(o.RotuloSistema))
    , InicioPeriodo(o.InicioPeriodo)
    , FimPeriodo(o.FimPeriodo)
    , ListaArquivo(std::move(o.ListaArquivo))
    , ListaBanco(std::move(o.ListaBanco))
    , CriticasDivergencia(std::move(o.CriticasDivergencia))
    , CriticasSemSistema(std::move(o.CriticasSemSistema))
    , CriticasSemArquivo(std::move(o.CriticasSemArquivo))
    , Progresso(std::move(o.Progresso))
{
    ListaArquivo.Progresso = &Progresso;
    ListaBanco.Progresso = &Progresso;
}

// Any day of the month will do: 15 February 2024 gives 1 February 00:00 to 29 February
// 23:59:59.999. Going to the next month and back one day finds the last day in December too.
void TConfrontoFiscal::DefinePeriodo(const QDate &dia)
{
    const QDate inicio(dia.year(), dia.month(), 1);
    InicioPeriodo = QDateTime(inicio, QTime(0, 0));
    FimPeriodo = QDateTime(inicio.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
}

namespace {

// The notes of `lista` no summary of `outra` matches go to `destino` as short rows.
template <class Localiza>
void NotasSemPar(TListaNotasConfronto &lista, QStringList &destino, Localiza &&localiza)
{
    const QString separador = SeparadorConfronto(133);
    // `localiza` returning true means only that a counterpart exists; ComparaListas also uses the
    // call to record divergences.
    lista.ParaCada([&](const TNotaConfronto &n) {
        if (localiza(n))
            return;
        destino.append(LinhaCurtaConfronto(n));
        destino.append(separador);
    });
}

} // namespace

namespace {

// Each file summary looked up in the database list (its exact key, or the cascade): none goes to
// the notes missing from the system, a pair that does not agree to the divergences (the file's
// row, the database's, a separator of `tracos`); then each database summary looked up in the
// file list, none going to the notes missing from the file.
template <class Linha, class Concorda>
void ComparaListas(TConfrontoFiscal &c, bool somenteExata, bool mostraNumeros, int tracos,
                   Linha &&linhaLonga, Concorda &&concorda)
{
    const QString separador = SeparadorConfronto(tracos);
    NotasSemPar(c.ListaArquivo, c.CriticasSemSistema, [&](const TNotaConfronto &f) {
        if (mostraNumeros)
            c.Progresso.Numero(f.Numero);
        const TNotaConfronto *d = LocalizaNota(c.ListaBanco, f, somenteExata);
        // False makes NotasSemPar write the note among those missing from the system.
        if (!d)
            return false;
        if (!concorda(f, *d)) {
            c.CriticasDivergencia.append(linhaLonga(QStringLiteral("Arq"), f));
            c.CriticasDivergencia.append(linhaLonga(c.RotuloSistema, *d));
            c.CriticasDivergencia.append(separador);
        }
        // True even after a divergence, so a note that was found but disagrees is not also listed
        // as missing.
        return true;
    });
    // This pass checks only existence, as the values were compared from the file's side and would
    // otherwise be reported twice.
    NotasSemPar(c.ListaBanco, c.CriticasSemArquivo, [&](const TNotaConfronto &d) {
        if (mostraNumeros)
            c.Progresso.Numero(d.Numero);
        return LocalizaNota(c.ListaArquivo, d, somenteExata) != nullptr;
    });
}

} // namespace

// Pairs are sought by exact key alone, so company, partner, CFOP and series already agree; the
// rate test still counts for Entradas, whose key leaves it out.
void ComparaNotas(TConfrontoFiscal &c)
{
    ComparaListas(c, true, false, 140, LinhaLongaConfronto,
                  [](const TNotaConfronto &f, const TNotaConfronto &d) {
                      // Exempt and other amounts are checked only when the file has a positive
                      // one: 0 in the file against 35.20 in the database agrees.
                      return MesmosCentavos(f.ValorContabil, d.ValorContabil) &&
                             MesmosCentavos(f.BaseIcms, d.BaseIcms) &&
                             MesmosCentavos(f.ValorIcms, d.ValorIcms) &&
                             (f.ValorIsento <= 0 || MesmosCentavos(f.ValorIsento, d.ValorIsento)) &&
                             (f.ValorOutros <= 0 || MesmosCentavos(f.ValorOutros, d.ValorOutros)) &&
                             f.Empresa == d.Empresa && f.Parceiro == d.Parceiro &&
                             f.Cfop == d.Cfop && f.Serie == d.Serie && f.Aliquota == d.Aliquota;
                  });
}

// A pair may have been found by number alone, so the key fields are compared again here and a
// loose match comes out as a divergence instead of two missing notes.
void ComparaNotasRTF(TConfrontoFiscal &c)
{
    // Without items the rate is not compared, nor the partner of a cancelled note.
    const bool porItens = c.Variante == TVarianteConfronto::SaidasRTFItens;
    c.Progresso.Painel(1, QStringLiteral("Confrontando Arquivos..."));
    ComparaListas(
        c, false, true, 155, LinhaLongaRTFConfronto,
        [porItens](const TNotaConfronto &f, const TNotaConfronto &d) {
            // A cancelled note agrees on company, series and status whatever its values.
            if (f.Situacao == SituacaoCancelada || d.Situacao == SituacaoCancelada)
                return f.Empresa == d.Empresa && f.Serie == d.Serie && f.Situacao == d.Situacao &&
                       (!porItens || f.Parceiro == d.Parceiro);
            return MesmoTexto(f.ValorContabil, d.ValorContabil) &&
                   MesmoTexto(f.BaseIcms, d.BaseIcms) && MesmoTexto(f.ValorIcms, d.ValorIcms) &&
                   (f.ValorIsento <= 0 || MesmoTexto(f.ValorIsento, d.ValorIsento)) &&
                   (f.ValorOutros <= 0 || MesmoTexto(f.ValorOutros, d.ValorOutros)) &&
                   f.Empresa == d.Empresa && f.Parceiro == d.Parceiro && f.Cfop == d.Cfop &&
                   f.Serie == d.Serie && (!porItens || f.Aliquota == d.Aliquota) &&
                   f.Dia == d.Dia && f.Uf == d.Uf && f.Situacao == d.Situacao;
        });
}

// The period, the label and the progress callbacks stay, so the same object can be filled again.
void LiberaNotas(TConfrontoFiscal &c)
{
    c.ListaArquivo.Libera();
    c.ListaBanco.Libera();
    c.CriticasDivergencia.clear();
    c.CriticasSemSistema.clear();
    c.CriticasSemArquivo.clear();
}
