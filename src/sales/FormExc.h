#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

#include <functional>

class TDataSource;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Confirma Exclusão": the deletion with a reason that the order screens (and, later, the
// counter, service-note, loading and cash screens) share. The caller sets Chave (which screen
// calls) and FonteOrigem (its record), shows the dialog modally and releases it. "&Confirmar"
// wants a reason of the key's kind and an observation of at least 15 characters, runs the
// deletion for the key and, when it was made, says "Exclusão efetuada.", closes and reopens the
// caller's dataset. "formpv" deletes the desk order through TServicoExclusaoPV, "formpvbalcao"
// the counter order with its loading when it was the last (TServicoCarregamento); a failure shows
// "Problema na exclusão!" with its text and keeps the dialog open; "formpvserv" cancels the
// service note of the record (servcod) through the cancellation the invoicing library registers
// (RegistrarCancelamentoNotaServico; none registered: "Função ainda não disponível:
// CancelaNotaServico"). "formcar" and "formcarpv"
// remove the caller's loading (Carregamento), "formlanccx" reverses the cash movement
// (TServicoEstornoLancamentoMovCaixa); a refusal shows its own text, the dialog stays.
// Keys whose screens this version does not have are refused ("Função ainda não disponível: " +
// key): no key reports a deletion it did not make. Esc and "Cancela&r" ask before closing.
// The service note's cancellation, which the invoicing library (a later one) registers at
// start-up; an empty function leaves "formpvserv" refused.
void RegistrarCancelamentoNotaServico(std::function<void(int servcod)> cancela);

class TFormExc : public TForm
{
    Q_OBJECT
public:
    explicit TFormExc(QWidget *parent = nullptr);

    QString Chave;
    TDataSource *FonteOrigem = nullptr;
    // The loading keys ("formcar", "formcarpv"): the calling screen's current loading.
    int Carregamento = 0;
    // Called after a deletion was made, to refresh the caller (the loading screens, which have no
    // FonteOrigem); the FonteOrigem dataset is reopened before it.
    std::function<void()> AoExcluir;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbConfirmar;
    TToolButton *tbAjuda;
    TToolButton *tbCancelar;
    TLabel *LabelMotivo;
    TEdit *EditMotivoCod;
    TEdit *EditMotivoDes;
    TSpeedButton *bbMotivo;
    TLabel *LabelObs;
    TMemo *MemoObs;

    // True after a deletion was made (the dialog then closes).
    bool Excluiu() const { return excluiu_; }

    // The reason kind of a key ("P", "C", "L"; empty for an unknown key).
    static QString TipoMotivo(const QString &chave);

private:
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void tbConfirmarClick(QObject *sender);
    void tbCancelarClick(QObject *sender);
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    bool ExecutaExclusao();
    bool EstornaLancamentoCaixa();
    bool ExcluiCarregamento();
    void AtualizaOrigem();

    bool excluiu_ = false;
};

extern QPointer<TFormExc> FormExc;

// The dialog for the screen `chave` over its record `origem`, shown modally and released; true
// when the deletion was made.
bool MostraExclusaoComMotivo(const QString &chave, TDataSource *origem);

// A loading screen's "&Excluir": the dialog for the key ("formcar", "formcarpv") and the
// loading, shown modally and released; `aoExcluir` refreshes the screen after a deletion. Only
// one such dialog at a time: while one is open, the warning "Apenas uma exclusão com motivo pode
// ser efetuada por vez!" and nothing else.
void ExcluiCarregamentoComMotivo(const QString &chave, int carregamento,
                                 std::function<void()> aoExcluir);
