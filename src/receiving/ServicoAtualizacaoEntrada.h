#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The weighted average of a unit cost: the stock quantity and its average unit cost, against
// which an entry's quantity and unit cost are averaged.
class TPoliticaCustoMedio
{
public:
    TPoliticaCustoMedio(double estoque, double custoMedio)
        : estoque_(estoque), custoMedio_(custoMedio)
    {
    }
    // (stock × average + quantity × cost) / (stock + quantity), the divisor taken as 1 when it is
    // 0; rounded to 4 decimals, halves to even.
    double CalcularCustoMedio(double qtdeEntrada, double custoEntrada) const;

private:
    double estoque_;
    double custoMedio_;
};

// The NF-e authorisation data of an entry (the columns of its `nfe` row), all empty at first.
struct TNFEInfo
{
    QString Chave;     // nfechave
    QString Protocolo; // nfe_infprot_nprot
    QString DataHoraRecebimento;
    QString Mensagem;
    QString Ambiente;
    QString VersaoAplicativo;
    QString Digest;
    QString Status;

    bool Autorizada() const;
};

// One entry invoice to update.
struct TNota
{
    int Codigo = 0; // nfcod
    int Numero = 0; // nfnum
    QString Serie;
    int Parceiro = 0;     // nfparcod: the supplier, or for a transfer the sending company
    int Operacao = 0;     // nfopnfcod
    QString TipoOperacao; // opnftopnfcod ("TF" transfer, "BO" …)
    TNFEInfo NFe;
    int Empresa = 0; // nfempparcod, read when the run starts: the receiving company
};

// The goods-receipt entry update: for every listed entry (status "NA", its quantities held as
// blocked stock) the stock rows of its items get the blocked quantity released and the last
// purchase and entry recorded, by the operation; the unit costs and their averages when asked;
// the entry becomes "SA". Transfers whose operation issues NF-e first take the sender's
// authorisation data. One transaction (joining the caller's when one is open).
class TServicoAtualizacaoEntrada
{
public:
    static inline const QString MensagemLotesPendentes = QStringLiteral(
        "As notas abaixo têm produtos com Lotes a serem lançados.\r\nÉ necessário fazer a entrada "
        "dos lotes antes de liberar as notas.\r\n");
    static inline const QString MensagemSaidaNaoEnviada = QStringLiteral(
        "As notas abaixo não tiveram sua saida enviada para Receita Federal. \r\nÉ necessário "
        "enviá-las antes de dar entrada nestas notas.\r\n");

    TServicoAtualizacaoEntrada() = default;

    void AdicionarNota(int codigo, int numero, const QString &tipoOperacao, int operacao,
                       int parceiro, const QString &serie);
    const std::vector<std::unique_ptr<TNota>> &Notas() const { return notas_; }

    // Runs the update of every listed entry. Raises on a refusal or a database error, after
    // rolling back what it began. Entries that are no longer "NA" when their row is locked are
    // left out and named in NotasIgnoradas().
    void Executar(bool atualizaCusto, bool verificaNFeTransferencia);

    // "Notas já atualizadas: " + the numbers of the entries left out, or empty.
    QString NotasIgnoradas() const;

    // The lot check of one entry: 'S' when a lot-controlled line's lots do not add up to its
    // quantity. `nota` is what names the entry in the statement (":0", or a column of an outer
    // query).
    static QString SQLLotesPendentes(const QString &nota = QStringLiteral(":0"));

    // The steps, public for their callers and tests.
    void VerificaLotesPendentes();
    void CarregaNFeTransferencia();
    void VerificaNFeTransferencia();
    // With confusaratualizprecofuturo 'S', inside the run's transaction after the costs: the
    // ideal sale price of every product of the entry in every independent price book of each
    // company keeping its stock, stored as precovlvendafuturo (4 decimals).
    void AtualizaPrecoFuturo(int nfcod);

private:
    bool TransferenciaComNFe(const TNota &nota) const;
    void LeEmpresas();
    std::vector<std::unique_ptr<TNota>> notas_;
    QStringList ignoradas_;
};
