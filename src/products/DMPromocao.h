#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// One promotion (promocao, by promcod) and its items (promocaoi, by promotion and product), both
// with cached updates; the promotion screen owns one, and any number may live at once (the
// module has no name).
// - New promotion: promcod 0, by product ("P"), active ("A"), percentage ("P"), starting and
//   ending on the server's date; the description takes the focus.
// - Before post, in order: the required fields; the end not before the start; a promotion that
//   is not general needs an item, a general one a value above 0; a by-product one keeps value
//   0; a new one draws its code from "promocao_promcod_seq" and records the user and the
//   server's time.
// - Before delete: refused while in use (PromocaoEmUso); after delete the deletion is written
//   and committed at once (the items go with it).
// - After scroll: the items of the promotion; each item shows its product's and packaging's
//   names (prodes, uvedes).
class TDMPromocao : public QObject
{
    Q_OBJECT
public:
    explicit TDMPromocao(QObject *owner = nullptr);
    ~TDMPromocao() override;

    TQuery *QPro;
    TUpdateSQL *UsPro;
    TDataSource *DsPro;
    TQuery *QIPromocao;
    TUpdateSQL *UsIPromocao;
    TDataSource *DsIPromocao;

    // False for a promotion with status "P"; otherwise whether an order not deleted ("EX") has
    // an item with the current promotion.
    bool PromocaoEmUso() const;
    // Whether an order not deleted has an item with the promotion `codigo`.
    static bool PedidoUsaPromocao(int codigo);

    void QProNewRecord(TDataSet &dataSet);
    void QProBeforePost(TDataSet &dataSet);
    void QProBeforeDelete(TDataSet &dataSet);
    void QProAfterDelete(TDataSet &dataSet);
    void QProAfterScroll(TDataSet &dataSet);
    void QIPromocaoCalcFields(TDataSet &dataSet);
};
