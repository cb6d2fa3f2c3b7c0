#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TCommandBatch;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TField;
class TLabel;
class TMaskEdit;

// The instalments and the cost-centre split of the title screens (receivable and payable
// titles, the account entry): the rules of a title's instalments (cprpg rows of a cached
// dataset), the instalment panel that types them one by one, and the split of the title's value
// over cost centres (rateio_conta rows of a cached dataset with the calculated columns
// cc_descricao and valor).

// The instalments' total and the title's, compared in cents: "Valor total da conta não confere
// com o valor total das parcelas." (on the total field).
void VerificaTotalParcelas(TDataSet &parcelas, TField &total);
// The instalments numbered 1, 2, … up to their count, in any row order.
void VerificaOrdemParcelas(TDataSet &parcelas);
// Another title of the company with the same document, series, partner and total and an
// instalment not cancelled ("X"): the text that names it ("Já existe um lançamento com essas
// mesmas caracteristicas." and its four lines, each ending in CR LF); '' when none.
QString TextoContaDuplicada(TDataSet &titulo);
// The same check as a statement of the caller's batch, to run ahead of the title's writes: it
// refuses the batch with that text when such a title exists.
void VerificaContaDuplicadaNoLote(TDataSet &titulo, TCommandBatch &lote);

// The delete of a typed title (:conta, :empresa), in one transaction (the caller's when open):
// the title's instalments locked, then its documents (the program's lock order); a document
// whose status is one of `recusados` refuses the whole delete with `mensagem`, nothing written;
// every other live document goes through TDMDoc::ExcluirDocumento (its money reversed), with
// `observacao` appended to its docobs when given; then every instalment becomes "X". A document
// also linked to another title's instalments (a renegotiation's) belongs to that title too and
// stays as it is. The cpr row is kept.
void ExcluiTituloDigitado(int conta, int empresa, const QStringList &recusados,
                          const QString &mensagem, const QString &observacao);

// The edits of the instalment panel.
struct TEntradaParcela
{
    TEdit *Numero = nullptr;
    TEdit *Valor = nullptr;
    TEdit *TipoCobranca = nullptr;
    TEdit *DescricaoTipo = nullptr;
    TMaskEdit *Vencimento = nullptr;
    TMaskEdit *Competencia = nullptr;
};

// The instalments of the title shown (`titulo`: a cpr dataset; `parcelas`: its cprpg rows).
// New rows take the title's company and number, status "E" ("A" for a title that carries an
// invoice), interest and discount 0 and the title's launch date; every post the logged user.
class TParcelasTitulo : public QObject
{
    Q_OBJECT
public:
    TParcelasTitulo(QObject *dono, TDataSource *titulo, TDataSource *parcelas,
                    const TEntradaParcela &entrada);

    // The panel's checks, in order; false (after the message, the focus on the edit to
    // correct) when one stops.
    bool ValidaParcela();
    // The panel's instalment written into its row (edited, or appended) and posted.
    void GravaParcela();
    // Enter in the competence date: checks, records, renumbers while inserting, focus back to
    // the number. A failure is shown as a warning.
    void LancaParcela();
    // Number and value empty, both dates the server's date, the collection type empty.
    void LimpaEntrada();
    // Leaving the number: when it names an existing instalment, alter (into the panel),
    // delete or cancel; a settled instalment ("B") is neither.
    void SaiNumero();
    // While inserting: the rows renumbered 1..n by due date; the count shown (AoContar).
    void Renumera();
    // The row whose cprpgcod is `numero`; false when none (the dataset on its last row).
    bool LocalizaParcela(int numero);

    // "Qt.Parcelas" shows the count.
    std::function<void(int)> AoContar;

    // A client partner's maximum term is asked about when a due date passes it (default true;
    // the payables check no term).
    bool VerificaPrazoCliente() const { return verificaPrazo_; }
    void SetVerificaPrazoCliente(bool valor) { verificaPrazo_ = valor; }

private:
    bool Inserindo() const;
    bool ValidaDataEntrada(TMaskEdit *edit, QDate &data);

    TDataSource *titulo_;
    TDataSource *parcelas_;
    TEntradaParcela e_;
    bool verificaPrazo_ = true;
};

// The split rows of the title shown (`rateio`: rc_id, rc_cprcod, rc_cprempparcod, rc_conta_id,
// rc_cc_id, rc_perc, with the calculated cc_descricao and valor) edited in their grid by
// percentage, with the two totals under it. Cost centres are those of `nivel` (the company's
// maximum level). The title screen recomputes the totals after each post and delete and keys
// the rows at save (TFormTitulo).
class TRateioTitulo : public QObject
{
    Q_OBJECT
public:
    TRateioTitulo(QObject *dono, TDataSource *titulo, TDataSource *rateio, TDBGrid *grade,
                  TLabel *totalPercentual, TLabel *totalValor, int nivel);

    // The sums of rc_perc and valor into the labels ("Total: " + "#,##0.00").
    void AtualizaTotais();
    // Leaving a column of the grid: percentage → value, value → percentage (no total: the
    // percentage is left as it was), the cost centre resolved when it changed.
    void SaiColuna();
    void EntraColuna();
    void TeclaGrade(QChar &key);

    static QString SQLCentroCusto(int nivel);
    static QString SQLListagemCentroCusto(int nivel);

private:
    double TotalTitulo() const;
    bool Editando() const;

    TDataSource *titulo_;
    TDataSource *rateio_;
    TDBGrid *grade_;
    TLabel *totalPercentual_;
    TLabel *totalValor_;
    int nivel_;
    QString centroCustoEntrada_;
};
