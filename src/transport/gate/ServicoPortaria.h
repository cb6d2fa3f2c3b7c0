#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class TDMPortaria;

// An event at the gate: the exit of a loading or of a service trip (a gate occurrence), its
// entry, or the undoing of the whole trip. Checks first (a refusal writes nothing), then one
// transaction:
// - Exit: the origin's row is locked first (the loading's `car` row, or the occurrence) and the
//   origin re-checked under the lock; a new gate record with the exit's moments, user, reading,
//   vehicle and driver, then its observation. A loading's `carportariasaidahorariolan` takes
//   the moment of recording. The unique indexes on the loading and the occurrence are the
//   guarantee: a second station's exit is refused with "Este carregamento já saiu.".
// - Entry: the loading's row (a loading trip), then the gate record are locked and the record
//   re-checked; the entry's columns, its observation and the loading's
//   `carportariaentradahorariolan`.
// - Undo: the same locks; the record is deleted and the loading's two moments cleared, so it
//   may leave again.
class TServicoPortaria
{
public:
    enum TOrigem { orCarregamento = 0, orOcorrencia = 1 };
    enum TModo { mdEntrada = 0, mdSaida = 1, mdDesfazer = 2 };

    // `codigo`: the loading or occurrence for an exit; the gate record for an entry or undo.
    TServicoPortaria(int origem, int codigo, int modo);
    ~TServicoPortaria();
    TServicoPortaria(const TServicoPortaria &) = delete;
    TServicoPortaria &operator=(const TServicoPortaria &) = delete;

    QString Observacao;
    double KM = 0;
    QDateTime DataHoraEvento;
    int Veiculo = 0;
    int Motorista = 0;
    QString Descricao;

    int Origem() const { return origem_; }
    int Codigo() const { return codigo_; }
    int Modo() const { return modo_; }
    TDMPortaria &DM() const { return *dm_; }

    // The checks of an entry or an exit (an undo has none); raises the first refusal.
    void Validar();
    // Validar, then the event in one transaction; raises its failures (nothing written).
    void Executar();

private:
    void AbrirRegistro();
    void TravarOrigem();
    void Sair();
    void Entrar();
    void Desfazer();
    void MarcarCarregamento(const QString &coluna, const QDateTime &momento);

    int origem_;
    int codigo_;
    int modo_;
    std::unique_ptr<TDMPortaria> dm_;
};
