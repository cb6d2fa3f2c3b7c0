#pragma once

// The fiscal confrontation's engine: the note summaries of the accounting office's report and of
// the database, how they are accumulated and looked up, and the comparison that fills the three
// critique lists. GUI-free: the status texts go to a sink the screen gives (TProgressoConfronto).

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

// Which run: the button pressed and the layout chosen.
enum class TVarianteConfronto {
    Entradas,           // entries, every layout
    SaidasPRN,          // exits, printed layout
    SaidasRTFCabecalho, // exits, RTF export by header
    SaidasRTFItens      // exits, RTF export by items
};

bool VarianteRTF(TVarianteConfronto variante);

// One note summary. `Dia`, `Uf` and `Situacao` are filled by the RTF variants only.
struct TNotaConfronto
{
    int Cfop = 0;
    int Numero = 0;   // the freight bill's number for a freight bill
    int Parceiro = 0; // 0: a file note not tied to a partner
    int Empresa = 0;
    int Dia = 0;
    QString Serie;
    QString Cnpj;
    QString Uf;
    QString Situacao; // "EX" for a cancelled note
    double ValorContabil = 0;
    double BaseIcms = 0;
    double Aliquota = 0;
    double ValorIcms = 0;
    double ValorIsento = 0;
    double ValorOutros = 0;
};

// Where a run reports its progress: status panel 1 (the step) at once, panel 2 (the note number)
// at most a few times a second. Without a sink nothing is shown.
class TProgressoConfronto
{
public:
    std::function<void(int painel, const QString &texto)> Mostra;
    // Lets the window repaint (the screen's pending messages); called after each text shown.
    std::function<void()> ProcessaMensagens;

    void Painel(int painel, const QString &texto);
    void Numero(int numero);

private:
    QElapsedTimer ultimo_;
};

// The key fields a lookup compares: by level, from the exact key of the RTF by-items variant (6)
// down to the number alone (1).
struct TChaveNotaConfronto
{
    int Numero = 0;
    QString Serie;
    int Parceiro = 0;
    int Empresa = 0;
    int Cfop = 0;
    double Aliquota = 0;
    int Nivel = 0;

    // The key of `nota` at `nivel`: 6 all six fields, 5 without the rate, 4 without the CFOP,
    // 3 number, series and partner, 2 number and series, 1 the number.
    static TChaveNotaConfronto De(const TNotaConfronto &nota, int nivel);
    bool operator==(const TChaveNotaConfronto &outra) const;
};

struct THashChaveNotaConfronto
{
    size_t operator()(const TChaveNotaConfronto &chave) const;
};

// A list of summaries as the run sees it: a new summary goes to the head, so a walk from the head
// meets the summaries in reverse order of creation and a lookup returns the first from the head.
// Kept in creation order with, per key level the variant uses, a hash of the key to the newest
// summary of that key, so accumulating and looking up cost the same whatever the list's length.
// The hashes of the cascade's shorter keys are made at their first lookup (accumulating needs
// only the exact key's) and kept up to date from then on.
class TListaNotasConfronto
{
public:
    explicit TListaNotasConfronto(TVarianteConfronto variante);
    // The indexes point into the store: a list moves (its summaries stay where they are) but is
    // never copied.
    TListaNotasConfronto(TListaNotasConfronto &&) noexcept = default;
    TListaNotasConfronto(const TListaNotasConfronto &) = delete;
    TListaNotasConfronto &operator=(const TListaNotasConfronto &) = delete;
    TListaNotasConfronto &operator=(TListaNotasConfronto &&) = delete;

    TVarianteConfronto Variante() const { return variante_; }
    // The level of the variant's exact key (5 or 6) and of the last level of its cascade.
    int NivelExato() const { return nivelExato_; }
    int NivelMinimo() const { return nivelMinimo_; }

    int Quantidade() const { return int(notas_.size()); }
    bool Vazia() const { return notas_.empty(); }
    // The summary at position `posicao` from the head (0 the newest).
    const TNotaConfronto &DaCabeca(int posicao) const;

    // The first summary from the head whose key at `nivel` is `chave`'s; none when nothing.
    TNotaConfronto *Localiza(const TChaveNotaConfronto &chave);
    // A new summary at the head.
    TNotaConfronto &Insere(const TNotaConfronto &nota);
    void Libera();

    // Shows each accumulated number (RTF variants) when set.
    TProgressoConfronto *Progresso = nullptr;

    // A walk from the head.
    template <class F> void ParaCada(F &&f) const
    {
        for (auto n = notas_.rbegin(); n != notas_.rend(); ++n)
            f(*n);
    }

private:
    TVarianteConfronto variante_;
    int nivelExato_ = 5;
    int nivelMinimo_ = 5;
    void MontaCascata();

    std::deque<TNotaConfronto> notas_;
    bool cascataMontada_ = false;
    std::unordered_map<TChaveNotaConfronto, TNotaConfronto *, THashChaveNotaConfronto> indices_[7];
};

// Adds `nota` to the summary of the list with the variant's exact key (values summed, every other
// field kept from the first occurrence, the rate too) or puts it at the head as a new summary.
void AcumulaNota(TListaNotasConfronto &lista, const TNotaConfronto &nota);

// The first summary from the head with `nota`'s exact key; without `somenteExata` (RTF comparison)
// then the first of each shorter key of the cascade in turn. None when nothing matches.
TNotaConfronto *LocalizaNota(TListaNotasConfronto &lista, const TNotaConfronto &nota,
                             bool somenteExata);

// The cells of the critique rows. Amounts and the rate are written "#,##0.00".
QString LinhaCurtaConfronto(const TNotaConfronto &nota);
QString LinhaLongaConfronto(const QString &origem, const TNotaConfronto &nota);
QString LinhaLongaRTFConfronto(const QString &origem, const TNotaConfronto &nota);
// Centred without cutting: the odd blank goes after the text.
QString CentraConfronto(const QString &texto, int largura);
// "|" + `tracos` dashes + "|".
QString SeparadorConfronto(int tracos);

// One confrontation run: its variant, its period (set by the report reader), both lists and the
// three critique lists. Every list starts empty and is freed by LiberaNotas.
struct TConfrontoFiscal
{
    explicit TConfrontoFiscal(TVarianteConfronto variante, bool layoutImpresso = true);
    // The lists report to this run's Progresso, so a moved run takes them along.
    TConfrontoFiscal(TConfrontoFiscal &&outro) noexcept;
    TConfrontoFiscal(const TConfrontoFiscal &) = delete;
    TConfrontoFiscal &operator=(const TConfrontoFiscal &) = delete;
    TConfrontoFiscal &operator=(TConfrontoFiscal &&) = delete;

    TVarianteConfronto Variante;
    // The label of the database rows among the divergences: "Orvalek" for entries with the
    // printed layout and for the RTF exits, "Feldor" for entries with an RTF layout and for the
    // printed exits.
    QString RotuloSistema;
    QDateTime InicioPeriodo; // the first day at 00:00:00
    QDateTime FimPeriodo;    // the last day at 23:59:59.999
    TListaNotasConfronto ListaArquivo;
    TListaNotasConfronto ListaBanco;
    QStringList CriticasDivergencia;
    QStringList CriticasSemSistema;
    QStringList CriticasSemArquivo;
    TProgressoConfronto Progresso;

    // The period of the month of `dia`.
    void DefinePeriodo(const QDate &dia);
};

// Fills the three critique lists from the two summary lists: entries and exits PRN compare the
// amounts in cents (halves to even), the RTF variants as their "#,##0.00" texts, matching by the
// cascade of keys and comparing cancelled notes on company, series and status only.
void ComparaNotas(TConfrontoFiscal &confronto);
void ComparaNotasRTF(TConfrontoFiscal &confronto);

// Disposes every summary of both lists and the three critique lists.
void LiberaNotas(TConfrontoFiscal &confronto);
