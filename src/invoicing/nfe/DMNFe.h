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

// What the authority answered to the number voiding or the cancellation event of one invoice.
struct TResultadoReceita
{
    bool Registrado = false; // accepted, and recorded in the invoice's `nfe` row
    int cStat = 0;
    QString Motivo;
    QString Protocolo;
    QDateTime DataHora;
    QString ArquivoXML; // the procInutNFe / procEventoNFe saved (empty when not saved)
    QString ArquivoPDF; // its print as PDF (empty when not saved)
};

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
    // The first setting the module still lacks to send notes, as a text that names the setting
    // and where it is set; empty when ready. In order: the installation folder and the XML
    // folder (existing folders), a certificate that loads, the authority's authorisation address
    // for the company's state and environment.
    QString FalhaConfiguracao();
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

    // The least a voiding or cancellation justification holds (after trimming).
    static constexpr int MinimoJustificativa = 15;

    // "Cancelar na receita": the cancellation event (110111) of the authorised invoice `nfcod`
    // of the current company, with its authorisation protocol and the justification. The
    // authority's 135 or 155 records `nfe_infCanc_nprot`, `nfe_infCanc_dhrecbto` and
    // `nfe_infCanc_msg` and saves the procEventoNFe (XML folder) and its PDF (PDF folder); any
    // other answer records nothing and comes back with its cStat and reason. Raises (nothing
    // sent) for a justification shorter than MinimoJustificativa, an invoice not found, not
    // authorised, or already cancelled at the authority. The invoice itself stays as it is: the
    // cancellation screen cancels it in the database afterwards.
    TResultadoReceita CancelarNaReceita(int nfcod, const QString &justificativa);
    // "Inutilizar": the number of the pending invoice `nfcod` (no authorisation, denial or
    // voiding yet) voided in its model and series. 102 — or 563, already voided — records
    // `nfe_infinut_nprot` (563 without a protocol: the status "563"), `nfe_infinut_dhrecbto`
    // and `nfe_infinut_msg`, and saves the procInutNFe and its PDF. Raises as above.
    TResultadoReceita InutilizarNumeroNota(int nfcod, const QString &justificativa);
    // The code of the current company's own-issue invoice of that number and series (the
    // latest when several models share them); 0 when there is none.
    static int NfcodDaNota(int numero, const QString &serie);

    // The invoice statement for the company's item-value choice and order code; parameters
    // :0 the company and :1 the invoice codes as one integer array ("{1,2}").
    static QString TextoSQLNotas(bool mostraDescontoItens, int ordem);
    // The instalments of the invoices (:0 their codes as one integer array, :1 the company),
    // by invoice, due date and instalment, with the collection type's description.
    static QString TextoSQLParcelas();
    // The same by another document column of `cpr` (a service note's titles: "cprservcod").
    static QString TextoSQLParcelasPor(const QString &coluna);
    // The issuer's (emi_*) and recipient's (dest_*) columns of the NF-e statements, ending in a
    // comma, and their joins over the company and the party (column expressions of the
    // statement's document).
    static QString TextoSQLColunasPartes();
    static QString TextoSQLJuncoesPartes(const QString &empresa, const QString &parceiro);

    // State read from the .ini ([WebService] Ambiente, [DANFE] Orientacao, FormaEmissao,
    // num_copias) and from conf.
    int AmbienteIndice() const { return ambiente_; }
    int OrientacaoIndice() const { return orientacao_; }
    int FormaEmissaoIndice() const { return formaEmissao_; }
    QString NumeroCopias() const { return numCopias_; }
    QString TextoEmail() const { return textoEmail_; }

    IObserverNFE *Tela() const { return tela_; }

private:
    // Saves a document the authority answered into the XML folder (conf_dir_arq_xml, else the
    // month folder of the invoice under confdirinst); the file's name, empty when not saved.
    QString SalvarDocumentoReceita(const QString &nome, const QString &xml, const QDate &data);
    // The PDF folder is a folder; otherwise the two lines of the DPEC step and false.
    bool PastaPDFConfigurada();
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
