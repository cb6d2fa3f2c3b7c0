#pragma once

#include "receiving/ItensEntradaNF.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class TFisNFe;
class TFormNF;
class TNFe;
class TDetCollectionItem;

// The capture of a supplier's NF-e XML into the entry being typed on TFormNF: the file is read
// through the safe parse, validated against the official schemas, loaded into the screen's NF-e
// component (FisNFe1) and checked against the database (access key, duplicate, recipient,
// supplier, every item's product link, CFOP and IPI CST reversal, PIS/COFINS rule). Every check
// is written to the log of the page "Import.XML"; only a run without criticisms fills the entry
// (header, NF-e data, items, instalments). Nothing is saved by the capture but the products it
// may register (one transaction per product).

// One line of the capture log: the text (with its "hh:mm:ss: " stamp) and its kind.
struct TLinhaLogXML
{
    QString Texto;
    int Tipo = 0; // 0 plain, 1 red text, 2 yellow background, 3 green text
};

inline constexpr int LogXMLNormal = 0;
inline constexpr int LogXMLVermelho = 1;
inline constexpr int LogXMLAmarelo = 2;
inline constexpr int LogXMLVerde = 3;

// A log row: the columns joined by "|", each padded to its width ('e' left, 'c' centred), never
// cut. A width of 0 leaves the column as it stands.
struct TColunaLogXML
{
    QString Texto;
    int Largura = 0;
    QChar Alinhamento = QLatin1Char('e');
};
QString LinhaColunasXML(const std::vector<TColunaLogXML> &colunas);
// "+" + 124 "=" + "+" and "+" + 124 "-" + "+" (126 characters each).
QString RegraDuplaXML();
QString RegraSimplesXML();
// A number in its shortest decimal form ("2", "2.5", "0.125").
QString NumeroCurtoXML(double valor);

// What one item of the file finds in the database (read for every item of the file at once).
struct TProdutoXML
{
    int Produto = 0;
    QString Descricao;
    int Embalagem = 0;
    QString DescricaoEmbalagem;
    double MultEmbalagem = 0;
    double MultFornecedor = 0;
    QString Unidade;
    QString NCM;
    double PercOutrasDespesas = 0; // the supplier's other expenses, % of the value
};

// The reading every capture of a supplier's file starts with: the file read (refused by its size
// beyond the parse's limit, before it is read), validated against the official schema of its
// root (through the safe parse), its signature verified, and loaded into `fisNFe`, its note list
// cleared first. Raises the size text, "Arquivo XML inválido: " + the validator's first line, or
// the safe parse's refusal, "Assinatura digital inválida: o XML foi alterado depois de
// assinado." + the verifier's reason, or "Arquivo xml incorreto."; returns the file's bytes.
QByteArray CarregaArquivoNFeFornecedor(TFisNFe &fisNFe, const QString &arquivo);
// The note's access key (digits only) when it is a valid key naming the note's model, issuer,
// series and number; empty otherwise.
QString ChaveConfereNotaXML(const TNFe &nfe);
// True when a live entry (not "EX") of the company stores the key.
bool ChaveJaCadastradaXML(const QString &chave, int empresa);

// A date-time of the file as its wall-clock time; the model's "not set" value stays invalid.
QDateTime DataHoraDoArquivo(const QDateTime &dh);
// A list of texts as a bound array parameter ("{"a","b"}"), each element quoted.
QString ArrayTextos(const QStringList &textos);

// The screen's controls that could start something else, disabled while a capture runs and
// given back their state on every way out.
class TControlesCaptura
{
public:
    explicit TControlesCaptura(const QList<QWidget *> &controles)
    {
        for (QWidget *w : controles)
            if (w) {
                estados_.append({w, w->isEnabled()});
                w->setEnabled(false);
            }
    }
    ~TControlesCaptura()
    {
        for (const auto &[w, ligado] : estados_)
            w->setEnabled(ligado);
    }
    TControlesCaptura(const TControlesCaptura &) = delete;
    TControlesCaptura &operator=(const TControlesCaptura &) = delete;

private:
    QList<std::pair<QWidget *, bool>> estados_;
};

class TCapturaXMLNF
{
public:
    explicit TCapturaXMLNF(TFormNF &tela);
    ~TCapturaXMLNF();
    TCapturaXMLNF(const TCapturaXMLNF &) = delete;
    TCapturaXMLNF &operator=(const TCapturaXMLNF &) = delete;

    // The screen's NF-e component: reads files only (no certificate, signing or web service).
    TFisNFe &FisNFe1() { return *fisNFe_; }

    // The whole capture of the button "Capturar XML": the operation checks, the file dialog, the
    // run with the screen's controls disabled, the closing message.
    void CapturaXML();
    // Loads the file and runs every check; true when nothing was criticised. A file that cannot
    // be read, is not valid against the schema or holds no NF-e raises its message.
    bool ValidaXMLNFe(const QString &arquivo);
    // Fills the entry when the run found no criticism.
    void InsereNotaXML();

    bool ConfereChaveXML();
    bool ConfereNotaJaLancada();
    bool ConfereDestinatarioXML();
    bool ConfereFornecedorXML();
    void ImportaCabecalhoXML();
    void ImportaItensXML();
    void ImportaParcelasXML();
    void RegistraLogXML(const QString &texto, int tipo = LogXMLNormal);

    int Criticas() const { return criticas_; }
    const std::vector<TLinhaLogXML> &Log() const { return log_; }
    // The note list emptied (a new entry, a save).
    void Limpa();

private:
    const TNFe &Nota() const;
    void LeProdutos();
    bool ConfereItem(const TDetCollectionItem &det);
    void CadastraProduto(const TDetCollectionItem &det);
    void Critica(const QString &texto);
    void AvancaItem();
    // The log's rows not yet on the screen, written in one edit of the log's document.
    void MostraLogPendente();
    // Holds the log's rows back while it lives (a run's checks or filling); shows them at its end.
    struct TAdiaLog
    {
        TCapturaXMLNF &c;
        explicit TAdiaLog(TCapturaXMLNF &captura);
        ~TAdiaLog();
        TAdiaLog(const TAdiaLog &) = delete;
        TAdiaLog &operator=(const TAdiaLog &) = delete;
    };

    TFormNF &tela_;
    std::unique_ptr<TFisNFe> fisNFe_;
    std::vector<TLinhaLogXML> log_;
    size_t logNaTela_ = 0; // rows of log_ already on the screen
    int adiaLog_ = 0;      // while above 0 the rows wait for the next repaint or the run's end
    QByteArray bytes_;     // the file as read, archived with the entry
    int criticas_ = 0;
    int fornecedor_ = 0;
    QString fornecedorCNPJ_, fornecedorNome_, fornecedorFantasia_;
    double somaIsento_ = 0, somaOutros_ = 0;
    bool cadastraProdutos_ = false;
    // Read once per run for every item of the file.
    QHash<QString, TProdutoXML> produtos_;          // by trimmed cProd
    QHash<int, TRegraPisCofinsNF> regrasPisCofins_; // by product (none: no rule applies)
    QHash<QString, int> codigosBarra_;              // by trimmed cEAN
    QHash<int, int> cfopsReversos_;                 // by the file's CFOP
    QHash<QString, QString> cstsIPIReversos_;       // by the file's IPI CST
};
