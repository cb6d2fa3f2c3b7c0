#pragma once

#include <QObject>
#include <QString>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The quantity-discount policies: the header (descqtde, one policy by dqcod) and its ranges
// (descqtdei, keyed by the policy and the two bounds), both with cached updates.
// - New header: dqcod 0, the current user as its creator, status "A", kind "A", offered to the
//   handhelds ("S").
// - Before post, in order: at least one range; the validity's end not before its start; no
//   other active policy for the same product, packaging and price book (none counting as one);
//   then a new policy draws its code from "descqtde_dqcod_seq" with its creation time, an
//   existing one takes the user and time of the alteration.
// - After scroll: the ranges of the policy.
class TDMDescQtde : public QObject
{
    Q_OBJECT
public:
    explicit TDMDescQtde(QObject *owner = nullptr);
    ~TDMDescQtde() override;

    TQuery *QDescQtde;
    TUpdateSQL *UsDescQtde;
    TDataSource *DsDescQtde;
    TQuery *QDescQtdei;
    TUpdateSQL *UsDescQtdei;
    TDataSource *DsDescQtdei;

    // True when an order not deleted ("EX") has a line priced by the current policy; the text
    // of the refusal ("Essa Política já está sendo utilizada.\r\nPedido : " …) in `mensagem`.
    bool PoliticaEmUso(QString *mensagem = nullptr) const;
    // The policy of the given code in use (the same test for any code).
    static bool PoliticaEmUso(int codigo, QString *mensagem);
    // The code of another active policy for the product, packaging and book; 0 when none.
    static int OutraPoliticaAtiva(int codigo, int produto, int embalagem, int livro);
    static QString MensagemOutraPoliticaAtiva(int codigo);

    void QDescQtdeNewRecord(TDataSet &dataSet);
    void QDescQtdeBeforePost(TDataSet &dataSet);
    void QDescQtdeAfterScroll(TDataSet &dataSet);
};
