#pragma once
// A busy bar: a row of blocks with a lit group that sweeps back and forth while the bar
// runs, for work whose length is not known.
#include <QTimer>
#include <QWidget>

class CKCBusyProgressCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 100;

    explicit CKCBusyProgressCtrl(QWidget* parent = nullptr);

    void SetNumBlocks(int blocks);
    int GetNumBlocks() const { return m_blocks; }
    void Start();
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    // The first lit block.
    int GetPosition() const { return m_position; }

    QSize sizeHint() const override;

public slots:
    // One step of the sweep.
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kLitBlocks = 4;
    QTimer m_timer;
    int m_blocks = 20;
    int m_position = 0;
    int m_direction = 1;
};
