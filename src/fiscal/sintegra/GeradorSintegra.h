#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class TArquivoFiscal;
class TDataSet;
class TLinhaFiscal;
struct TNotaSintegra;

// The options of one run, as the Sintegra screen holds them (item indexes of its boxes).
struct TOpcoesSintegra
{
    int Finalidade = 0; // "Finalidade do Arquivo": 0 "1-Normal" … 3 "5-Desfazimento"
    int Convenio = 0;   // "Código do Convênio": 0 to 2
    int Natureza = 2;   // 0 interstate under tax substitution, 1 interstate, 2 every operation
    int Direcao = 2;    // 0 "Entrada", 1 "Saída", 2 "Entrada / Saída"
    QString Especie;    // compared with opnf.opnfesp
    QString Modelo = QStringLiteral("01"); // "Código do Modelo da Nota Fiscal", a number
    QString Pasta;                         // "Local do Arquivo"
    // "Enviar Inventário": record 74 from `Inventario` (the screen's inventory rows, fields
    // procod, qtde, VL_ITEM and munufsigla) dated `DataInventario`, and the products of the
    // stock closing `FechamentoInventario` (the one those rows came from) in record 75.
    bool EnviarInventario = false;
    QDate DataInventario;
    int FechamentoInventario = 0;
    TDataSet *Inventario = nullptr;
};

// The Sintegra file of a period: records 10 and 11 of the company, 50, 53 and 54 of its
// invoices, 60 of its fiscal printers' days, 70 of its freight bills, 74 of its inventory, 75 of
// every product the other records name, and 90 with the counts, written through the fiscal-file kit
// (lines of 126 bytes, Windows-1252, CR LF; our TValidadorSintegra checks the whole file before it
// is delivered, so a failed run leaves no file). It only reads the database, on dbvux(), outside
// any transaction of its own.
//
// The invoices of a record type are read set-based: for each direction one statement of the
// notes and one of their items, both ordered alike (the record's order, then the note's code and
// the item's sequence) and walked together, so the number of statements does not grow with the
// notes.
class TGeradorSintegra
{
public:
    TGeradorSintegra();
    ~TGeradorSintegra();
    TGeradorSintegra(const TGeradorSintegra &) = delete;
    TGeradorSintegra &operator=(const TGeradorSintegra &) = delete;

    TOpcoesSintegra Opcoes;
    // Runs after the file was delivered, before the success message (the screen stores its
    // settings there); an error in it is reported as the run's.
    std::function<void()> GravaConfiguracoes;

    // The whole run for the period (start and end as date-times): the wait window "Processando
    // Dados", the file, then "Arquivo gerado com sucesso em " + the folder as information, or
    // "Ocorreu erro na geração do arquivo." + a line break + the error as a warning (no file
    // then, and the settings are not stored). True when the file was written.
    bool GeraArquivoSintegra(const QDateTime &inicio, const QDateTime &fim);
    // The file alone, without window nor messages: its path; raises on any failure.
    QString GeraArquivo(const QDateTime &inicio, const QDateTime &fim);

    // <pasta>/Sintegra<dd-mm-yyyy>ate<dd-mm-yyyy>.txt
    static QString CaminhoArquivo(const QString &pasta, const QDate &inicio, const QDate &fim);

    // The date and time columns of nf that conf.conf_sint_data_nf_sai may name to date the exits.
    static const QStringList &ColunasDataSaida();

    // The lines the last run wrote of a record type ("50", "51" … "75").
    int Contador(const QString &tipo) const { return contadores_.value(tipo); }

    // The current note's state during a run (the rules of the note records).
    QString UFNota() const { return ufNota_; }
    QString UFEmpresa() const { return ufEmpresa_; }

private:
    void GeraRegistro10();
    void GeraRegistro11();
    template <typename TGrupo, typename TRegistro, typename FLeitor, typename FEscreve>
    void GeraRegistroAgrupado(const char *tipo, TRegistro registro, FLeitor leitor,
                              FEscreve escreve);
    void GeraRegistro50();
    void GeraRegistro53();
    void GeraRegistro54();
    void GeraRegistro60();
    void GeraRegistro70();
    void GeraRegistro74();
    void GeraRegistro75();
    void GeraRegistro90();
    void DefineUFOperacao(const TNotaSintegra &nota);
    bool OperacaoAtendeNatureza(const TNotaSintegra &nota) const;
    // The note's state and situation; whether it belongs in the file under the chosen nature.
    bool PreparaNota(const TNotaSintegra &nota);
    // Fields 2 to 10 of records 50 and 53.
    void CamposNota(TLinhaFiscal &linha, const TNotaSintegra &nota, int cfop) const;
    // The directions the options ask for, entries first: false entries, true exits.
    QList<bool> Direcoes() const;

    TArquivoFiscal *arquivo_ = nullptr; // the file of the run in progress
    QDateTime inicio_;
    QDateTime fim_;
    int modelo_ = 0;
    QString colunaDataSaida_;   // C, one of ColunasDataSaida()
    bool desfazimento_ = false; // finality "5-Desfazimento": only cancelled notes
    QString cnpjEmpresa_;
    QString ufEmpresa_;
    QString cnpjItensSemDesconto_; // the installation's company of record 54's special case
    QString ufNota_;
    QChar situacaoNota_;
    QMap<QString, int> contadores_;
};
