#pragma once

#include <QObject>
#include <QString>

#include <optional>

class TDataSource;
class TQuery;
class TUpdateSQL;

// Where a refused count puts the focus.
enum class TFocoConfCega { Nenhum, Carregamento, Pedido, Produto, Quantidade };

// A count refused: the warning, where the focus goes and whether the error beep sounds.
struct TRecusaConfCega
{
    QString Texto;
    TFocoConfCega Foco = TFocoConfCega::Nenhum;
    bool Bipe = false;
};

// What the reading shows of the product found, copied into the item's row.
struct TItemLido
{
    QString CodigoBarras, Produto, Embalagem;
};

// The blind check of a loading or an order: the header (confcega) and its counted items (cci,
// one per product and packaging, with the product's and packaging's names and barcode), both
// in cache. The company's kind of check and reading mode are read when the module is created.
// Each count is written as it is made (in the save's transaction during the save); the header
// is written when the check is started and with the save.
class TDMConfCega : public QObject
{
    Q_OBJECT
public:
    explicit TDMConfCega(QObject *parent = nullptr);

    TQuery *QConfCega = nullptr, *QCCI = nullptr;
    TUpdateSQL *UsConfCega = nullptr, *UsCCI = nullptr;
    TDataSource *DsConfCega = nullptr, *DsCCI = nullptr;
    int Tipo = 0; // conf_tipo_conf_cega: 1 by loading
    int Modo = 0; // conf_modo_produto: 1 every reading one unit

    bool PorCarregamento() const { return Tipo == 1; }
    bool LeituraUnitaria() const { return Modo == 1; }

    void DataModuleCreate();
    void QConfCegaNewRecord();
    void QConfCegaBeforePost();
    void QConfCegaAfterScroll();
    void QCCINewRecord();

    // Opens the check `cccod` (0: none).
    void Abrir(int cccod);
    // A new check: inserted with its defaults, posted and written at once, then in edit.
    void Novo();
    // The loading or order under check (0 when none chosen).
    int CodigoConferido() const;
    // Places the items on the row of the product and packaging; false when there is none.
    bool LocalizaItem(int produto, int embalagem);

    // Checks and records one count (see TFormLancConfCega): the refusal, or nothing when the
    // item was written. `quantidade` 0 passes only from LancarItensNaoConferidos.
    std::optional<TRecusaConfCega> LancarItem(int produto, int embalagem, double quantidade,
                                              const TItemLido &lido = {},
                                              bool naoConferido = false);
    // Every product and packaging the orders ask for without an item gets one of quantity 0.
    void LancarItensNaoConferidos();
    // Deletes the current item and writes it at once.
    void ExcluirItem();
    // The save: at least one item ("É necessário lançar pelo menos um item na conferência."),
    // the loading (order) required, then in one transaction the header, the items not counted,
    // the items; afterwards the items read again. A failure rolls back and raises; the header
    // stays posted and the items in the list.
    void Gravar();
    // The check marked "EX" (its items stay) and closed.
    void Excluir();

    static QString TextoSemItens();

private:
    void AplicarItens();

    bool gravando_ = false;
};
