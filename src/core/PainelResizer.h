#pragma once

#include <QPointer>
#include <QString>
#include <QThread>
#include <memory>

class TGroupBox;
class TPainelResizer;

// The worker that paces the opening or closing of a TPainelResizer: it only signals each step;
// the group box is changed on the GUI thread (queued connections, dropped when the box is gone).
class TMyThread : public QThread
{
    Q_OBJECT
public:
    TMyThread(TGroupBox *groupBox, int de, int ate, const QString &caption);

signals:
    void Passo(int altura);
    void Fim(int altura, const QString &caption);

protected:
    void run() override;

private:
    int de_;
    int ate_;
    QString caption_;
};

// A collapsible group box: its caption starts with " + " when closed and " - " when open;
// Alternar opens or closes it in steps of 10 pixels.
class TPainelResizer
{
public:
    TPainelResizer(TGroupBox *groupBox, int alturaAberta, int alturaFechada);
    ~TPainelResizer();
    TPainelResizer(const TPainelResizer &) = delete;
    TPainelResizer &operator=(const TPainelResizer &) = delete;

    void Alternar();
    bool Aberto() const { return alturaAtual_ == alturaAberta_; }
    // Waits for the running toggle, if any (its steps are then queued on the GUI thread).
    void Aguarda();

    QString Titulo() const { return titulo_; }

private:
    QPointer<TGroupBox> groupBox_;
    QString titulo_;
    int alturaAberta_;
    int alturaFechada_;
    int alturaAtual_ = 0;
    std::unique_ptr<TMyThread> thread_;
};
