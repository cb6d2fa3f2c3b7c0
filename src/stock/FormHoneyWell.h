#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TEdit;
class TLabel;

// "HoneyWell" (classic item "venhoneywell", key "formhoneywell"): a collector count of the
// logged counter, online: each barcode of a principal packaging scanned with its quantity is one
// contagemi row, written at once. The counter's oldest open count is resumed on show; finishing
// marks it "FE", or deletes it when it has no scans. Every write is its own transaction.
class TFormHoneyWell : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormHoneyWell(QWidget *parent = nullptr);
    ~TFormHoneyWell() override;

    TLabel *LabelNumero = nullptr;
    TLabel *LabelItens = nullptr;
    TEdit *EditCodBar = nullptr;
    TEdit *EditQtde = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditProDes2 = nullptr;
    TEdit *EditUVEDes = nullptr;
    TEdit *EditUn = nullptr;
    TEdit *EditMult = nullptr;
    TBitBtn *bbIniciar = nullptr;
    TBitBtn *bbFinalizar = nullptr;

    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void bbIniciarClick(QObject *sender);
    void bbFinalizarClick(QObject *sender);
    void EditCodBarExit(QObject *sender);
    void EditCodBarChange(QObject *sender);
    void EditQtdeEnter(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);

    // The open count shown (0: none) and its number of scans.
    int Contagem() const { return contagem_; }
    int Itens() const { return itens_; }
    // Stores the scan in the fields (Enter in the quantity); true when a row was written.
    bool GravaLeitura();
    // "&Finalizar" after its question; true when the count is no longer open.
    bool Finaliza();

private:
    void MostraContagem();
    void LimpaLeitura();
    void MarcaNaoLocalizado(bool naoLocalizado);
    int contagem_ = 0;
    int itens_ = 0;
    int produto_ = 0;
    int embalagem_ = 0;
    double multiplicador_ = 1;
};

extern QPointer<TFormHoneyWell> FormHoneyWell;
