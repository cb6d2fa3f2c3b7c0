#pragma once

#include "receiving/PaineisEntrada.h"

#include <QHash>
#include <QString>

#include <functional>
#include <span>

class QDate;
class TControl;
struct RegistroOpnf;

class QGridLayout;
class QHBoxLayout;
class QWidget;
class TComboBox;
class TCustomEdit;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class Variant;

// What the entry screens build their pages from (TFormNFPedCompra and TFormNFProd, the labels
// and plain editors of TFormNF too), and the steps their instalment panels and deletions share.
namespace entrada {

// The live header of the four key columns (parameters 0 to 3): an excluded entry keeps its
// rows and may share them with its re-entry.
inline const QString NotaViva = QStringLiteral(
    "nfnum = :0 and nfserie = :1 and nfparcod = :2 and nfempparcod = :3 and nfsta is distinct "
    "from 'EX'");

// A detail of the entry: the rows of `tabela` whose `chave` is the nfcod of the header `nota`
// selects (a condition on nf over the four key parameters; the live header by default).
QString DetalheDaNota(const char *tabela, const char *chave, const QString &nota = NotaViva);

// A caption, named when `nome` is given.
TLabel *Rotulo(QWidget *pai, const QString &texto, const char *nome = nullptr);
// A plain editor, of a fixed width when `largura` is above 0.
TEdit *NovoEdit(QWidget *pai, const char *nome, int largura = 0);
TTabSheet *NovaPagina(TPageControl *paginas, const char *nome, const char *titulo);

// The screen's hint about the expenses the items carry by hand.
inline const QString DicaDespesasNaoRateadas = QStringLiteral(
    "Despesas que não são divididas, item a item, automaticamente pelo sistema,\rou seja, "
    "despesas rateadas manualmente, distribuídas entre os itens necessários");

// The invoice model box ("cbModelo"): "55 - NFe" (chosen) or "01 - Formulário".
TComboBox *NovoModeloNota(QWidget *pai);

// One NF-e datum of an entry shown on its XML page: editor name, column, caption.
struct TCampoNFe
{
    const char *Nome;
    const char *Coluna;
    const char *Titulo;
};
// The NF-e data of the entry in `grade` from row `linha` on (caption in column 0, editor in 1,
// `linha` left after them): the first one the access key, `larguraChave` wide, typed only when
// `chaveDigitavel`; the others read-only. The key's editor.
TDBEdit *NovosCamposNFe(QWidget *pai, QGridLayout *grade, int &linha, TDataSource *fonte,
                        std::span<const TCampoNFe> campos, bool chaveDigitavel);
// The other-document panel's row of its collection type (code, list, description), total value
// and due date, with their captions.
QHBoxLayout *LinhaCobrancaOutroDocumento(QWidget *painel, TEdit *cobranca, TSpeedButton *lista,
                                         TEdit *descricao, TEdit *valor, TEdit *vencimento);

// The other-document panel laid out in `painel`: the operation (code editor `operacao`,
// "bbOpNF2", "EditOpNFDes2") and issuer (`fornecedor`, "bbForn2", "EditForDes2") with their
// lists' hints; "Edit5" number, "Edit6" series, "MKDEmi", "MKDSaid"; "Edit7" ICMS base, "Edit8"
// ICMS, "EditNFODObs" observation; the collection type ("EditTCODCod", "bbTCOD" with
// `dicaCobranca`, "EditTCODDes"), "Edit9" total and "MKVencDesp" due date. Tab follows the rows.
struct TPainelOutroDocumento
{
    TEditoresOutroDocumento Editores;
    TSpeedButton *ListaOperacao = nullptr, *ListaFornecedor = nullptr, *ListaCobranca = nullptr;
};
TPainelOutroDocumento NovoPainelOutroDocumento(QWidget *painel, const char *operacao,
                                               const char *fornecedor, const QString &dicaOperacao,
                                               const QString &dicaFornecedor,
                                               const QString &dicaCobranca);

// A typed date's keys: digits and the separator "/".
void FiltraTeclaData(QChar &key);
// A money box: digits and one decimal comma.
void AceitaValor(TCustomEdit *editor);

// The money boxes of "Cálculo do Imposto" (editor, column and caption each), five to a row of
// `grade` with their captions above; each editor kept in `editores` by its column.
void MontaCaixasValores(QWidget *pai, QGridLayout *grade, TDataSource *fonte,
                        std::span<const char *const[3]> caixas,
                        QHash<QString, TDBEdit *> &editores);
// The "Observação" box around the entry's observation `memo` ("Mnfobs").
TGroupBox *NovaObservacao(QWidget *pai, TMemo *&memo);
// The instalments' grid: number, collection type and its description, value, due date; read
// only.
TDBGrid *GradeParcelas(QWidget *pai, const char *nome, TDataSource *fonte);

// The editors of a typed instalment: its number, the collection type with its list and
// description ("EditTCCod", "bbTC", "EditTCDes"), the value and the due date ("MkVenc").
struct TEditoresParcela
{
    TEdit *Numero = nullptr;
    TEdit *Cobranca = nullptr;
    TSpeedButton *Lista = nullptr;
    TEdit *DescricaoCobranca = nullptr;
    TEdit *Valor = nullptr;
    TEdit *Vencimento = nullptr;

    // The editors into the screen's members.
    void Distribui(TEdit *&numero, TEdit *&cobranca, TSpeedButton *&lista, TEdit *&descricao,
                   TEdit *&valor, TEdit *&vencimento) const;
    // Every editor emptied.
    void Limpa() const;
};
TEditoresParcela
NovosEditoresParcela(QWidget *painel, const char *numero, const char *valor,
                     const QString &dicaLista = QStringLiteral("Listagem de Tipos de Cobrança"),
                     int larguraVencimento = 85);
// The editors in rows `linha` (their captions: text and name each, in the editors' order) and
// `linha` + 1 of `grade`, the collection type's code, list and description in one column.
struct TRotuloParcela
{
    const char *Texto, *Nome;
};
void PosicionaEditoresParcela(QGridLayout *grade, QWidget *pai, const TEditoresParcela &editores,
                              const TRotuloParcela (&rotulos)[4], int linha = 0);

// A key of an instalment's due date: any other than Enter is filtered as a date's, and false.
// Enter (while `focado`) is true when the entry `nota` has its operation and emission date;
// otherwise their message and false.
bool VencimentoConfirmado(QChar &key, const TDataSet &nota, bool focado = true);
// The typed instalment written into `parcelas`: the listed row of its number, or a new row
// numbered 0 (the caller renumbers by due date) given the company `empresa` unless that is
// empty (Variant(): the dataset's new-record defaults keep theirs).
// A refused value cancels the row and is raised again.
void GravaParcelaDigitada(TQuery *parcelas, const TEditoresParcela &editores,
                          const Variant &empresa);

// A listed instalment typed again (the current row of `parcelas`, listed by `fonte`):
// "Registro já existente" offers it; "Alterar" loads it into the editors, "Excluir" deletes it,
// renumbers the rows by due date and calls `limpa`, any other answer only `limpa`.
// `prefixo` names the instalment columns ("nfpg": nfpgcod, nfpgtccod, nfpgv, nfpgdvenc).
void OfereceParcelaListada(TQuery *parcelas, TDataSource *fonte, const TEditoresParcela &editores,
                           const std::function<void()> &limpa,
                           const QString &prefixo = QStringLiteral("nfpg"));

// A typed instalment against the purchase order's terms, asked only under an operation
// `opnf` of status "G"/"GC" that checks orders. No order (`pedido` empty): "Informe o pedido
// da nota.", `editorPedido` focused, false. Otherwise the order's term of instalment `parcela`
// (lowered to `linhas` + 1 when above it) for `empresa`: a due date `vencimento` other than
// `emissao` + term, or no such term (term 0, expected `previstoSemPrazo`), asks whether to go
// on; No focuses `editorVencimento` and gives false.
bool ParcelaConfereComPedido(const RegistroOpnf &opnf, const QString &pedido, int empresa,
                             int parcela, int linhas, const QDate &emissao, const QDate &vencimento,
                             const QDate &previstoSemPrazo, TControl *editorPedido,
                             TControl *editorVencimento);

// The questions before an entry of status `status` is deleted: a typed entry ("NA") only its
// own; an updated one needs job function 1 or 16 ("Esta Nota Fiscal já foi atualizada!"), its
// question and then `confereAtualizada` when given. True when the deletion goes on.
bool ConfirmaExclusaoNota(const QString &status,
                          const std::function<bool()> &confereAtualizada = {});

} // namespace entrada
