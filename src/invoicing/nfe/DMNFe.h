#pragma once

// TDMNFe: issues the NF-e of invoices that already exist in the invoice tables, inside the
// program. It builds one NF-e per checked invoice of the caller's list (CarregarNotas) into
// the note list of its component FisNFe1; the screen that drives it receives every report
// through IObserverNFE.

#include "invoicing/nfe/IObserverNFE.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class TDataSet;
class TDataSource;
class TFisNFe;
class TFisNFeDANFeRL;
class TQuery;
class TUpdateSQL;

class TDMNFe : public QObject
{
public:
    // Creates the components and loads the configuration (DataModuleCreate).
    explicit TDMNFe(QObject *owner = nullptr);
    ~TDMNFe() override;

    TFisNFe *FisNFe1;               // child of this module
    TFisNFeDANFeRL *FisNFeDANFeRL1; // child of this module, the DANFE of FisNFe1
    std::unique_ptr<TQuery> QConf;  // "select * from conf where confempparcod =:0"
    TUpdateSQL *UsConf;             // child of this module: writes QConf's columns to conf
    TDataSource *dsConf;            // child of this module, over QConf

    // After a post of QConf: the kept e-mail text written back to the company's conf.
    void QConfAfterPost(TDataSet &dataSet);

    // The program's own .ini file: its name + ".ini" in the program folder.
    static QString ArquivoIni();

    // Reads conf of the current company and the .ini into the component and the DANFE.
    void CarregarConfiguracao();
    // Keeps the observer every later report goes to. The two waits of the original (200 ms
    // before and after) are `EsperaDefinirTelaMs`; 0 in tests.
    void DefinirTela(IObserverNFE *tela);
    int EsperaDefinirTelaMs = 200;

    // The NF-e of the checked rows (column "check" = 'X') of `notas` built into FisNFe1's note
    // list, one per invoice, in the statement's order. `notas` needs the columns "check" and
    // "nfcod". tipoEmissao is a TFisTipoEmissao value (0 normal, 3 DPEC, 4 FS-DA …).
    void CarregarNotas(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                       const QString &justificativa);

    // The invoice code of each note of FisNFe1's list, in list order (set by CarregarNotas).
    QList<int> NfcodNotas;

    // Checks the checked rows (column "check" = 'X'): something checked, the recipients' state
    // registrations ("inscricao" for "ufsigla"), the emission type and the justification.
    bool ValidarNotas(TDataSet &notas, int tipoEmissao, const QString &justificativa);
    // Builds, signs, validates and stores the NF-e of the checked rows; false when refused.
    bool GerarNFe(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                  const QString &justificativa);
    // The notes' files under confdirinst/XML_AUTOMATICO/<company>/<year>/<month>/ and their
    // keys on the list rows and in `nfe` (by the invoice's code).
    void SalvarXML(TDataSet &notas, int tipoEmissao);
    // Builds the notes again and sends them; true when the whole send ran.
    bool EnviarNFe(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                   const QString &justificativa);
    // The situation of every row's note at the authority, recorded; true once every row is
    // visited.
    bool ConsultarSituacaoNFe(TDataSet &notas);

    // The invoice statement for the company's item-value choice and order code; parameters
    // :0 the company and :1 the invoice codes as one integer array ("{1,2}").
    static QString TextoSQLNotas(bool mostraDescontoItens, int ordem);
    // The instalments of the invoices (:0 their codes as one integer array, :1 the company),
    // by invoice, due date and instalment, with the collection type's description.
    static QString TextoSQLParcelas();

    // State read from the .ini ([WebService] Ambiente, [DANFE] Orientacao, FormaEmissao,
    // num_copias) and from conf.
    int AmbienteIndice() const { return ambiente_; }
    int OrientacaoIndice() const { return orientacao_; }
    int FormaEmissaoIndice() const { return formaEmissao_; }
    QString NumeroCopias() const { return numCopias_; }
    QString TextoEmail() const { return textoEmail_; }

    IObserverNFE *Tela() const { return tela_; }

private:
    bool Processar(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                   const QString &justificativa);
    // Sends the component's list as one batch; false when the batch or its receipt got no
    // answer (nothing is then known of its notes: a situation query settles them).
    bool EnviarLote();
    // The batches of a normal send: the NF-e together, every NFC-e alone (in list order), as
    // invoice codes.
    QList<QList<int>> LotesEnvio() const;
    void ProcessarRetorno(TDataSet &notas);
    void EnviarDPEC();
    void ConsultarDPEC(TDataSet &notas);
    void ImprimirNota(int indice);
    void SalvarPDFNota(int indice);
    int Copias() const;
    int Mensagem(const QString &texto, int botoes, int situacao);
    void FisNFe1GerarLog(const QString &linha);

    IObserverNFE *tela_ = nullptr;
    // While a send runs batch by batch: the only invoice codes CarregarNotas takes.
    QList<int> somente_;
    int ambiente_ = 0;
    int orientacao_ = 0;
    int formaEmissao_ = 0;
    QString numCopias_;
    QString textoEmail_;
};
