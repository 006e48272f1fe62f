// The page's own texts, in Ukrainian and in English. The program's texts on the canvas are the
// program's and stay as they are. index.html names them: data-text for an element's text,
// data-label for its accessible name, data-tip for its tooltip.
(function (root) {
  'use strict';

  const TEXTS = {
    uk: {
      title: "Канал: регулювання рівня води за нижнім б'єфом",
      screen: 'Екран демонстрації',
      controls: 'Керування',
      pause: 'Пауза',
      pauseTip: 'Пауза (клавіша Pause)',
      resumeTip: 'Продовжити (клавіша Pause)',
      step: 'Крок',
      stepTip: 'На паузі: до наступної зміни малюнка (пробіл або →)',
      picture: 'Зберегти малюнок',
      pictureShort: 'Малюнок',
      speed: 'Швидкість',
      restart: 'Почати знову',
      restartShort: 'Заново',
      legend: 'Легенда',
      legendTip: 'Назви елементів схеми на малюнку, поки на ньому схема',
      keyboard: 'Клавіші на екрані',
      keyboardShort: 'Клавіші',
      fullscreen: 'На весь екран',
      fullscreenShort: 'Екран',
      language: 'English',
      languageLabel: 'Switch the page to English',
      keypad: 'Клавіші програми',
      backspace: 'Backspace',
      tapHint: 'Дотик до малюнка — будь-яка клавіша.',
      help: 'Будь-яка клавіша закриває титульний екран і діє вже в меню: Enter — демонстрація, ' +
        'Esc — вихід; введіть Q (наприклад, 20) і Enter; будь-яка клавіша — кінець після ' +
        'проходу. Pause — пауза, на паузі пробіл або → — крок; Alt+Enter — на весь екран.',
      focusHint: 'Клацніть на малюнок, щоб вводити з клавіатури',
      paused: 'Пауза',
      loading: 'Завантаження…',
      ended: 'Програму завершено.',
      endedWith: (status) => `Програму завершено з кодом ${status}.`,
      failed: (what) => `Програма не змогла працювати: ${what}`,
      savedAs: (name) => `Малюнок збережено: ${name}`,
      fileTitle: 'Сторінку відкрито з диска',
      fileText: 'Браузери запускають WebAssembly лише зі сторінок, які віддає веб-сервер (HTTP). ' +
        'Усю сторінку в одному файлі, canal.html поруч із цією, можна відкривати й з диска. ' +
        'Або виконайте в теці проєкту цю команду й відкрийте http://localhost:8000/:',
      fileFallback: 'чи, без Node.js, цю:',
    },
    en: {
      title: 'Canal: water level regulation by the downstream level',
      screen: 'Demonstration screen',
      controls: 'Controls',
      pause: 'Pause',
      pauseTip: 'Pause (the Pause key)',
      resumeTip: 'Resume (the Pause key)',
      step: 'Step',
      stepTip: 'While paused: on to the next change of the picture (Space or →)',
      picture: 'Save picture',
      pictureShort: 'Picture',
      speed: 'Speed',
      restart: 'Restart',
      restartShort: 'Restart',
      legend: 'Legend',
      legendTip: "The names of the scheme's elements on the picture, while it shows the scheme",
      keyboard: 'On-screen keys',
      keyboardShort: 'Keys',
      fullscreen: 'Full screen',
      fullscreenShort: 'Full',
      language: 'Українська',
      languageLabel: 'Перемкнути сторінку українською',
      keypad: 'Keys of the program',
      backspace: 'Backspace',
      tapHint: 'A tap on the picture is any key.',
      help: 'Any key leaves the title screen and counts in the menu: Enter starts the ' +
        'demonstration, Esc leaves; type Q (for example 20) and Enter; any key ends it after ' +
        'the pass. Pause pauses, Space or → steps while paused; Alt+Enter is full screen.',
      focusHint: 'Click the picture to type',
      paused: 'Paused',
      loading: 'Loading…',
      ended: 'The program has ended.',
      endedWith: (status) => `The program has ended with status ${status}.`,
      failed: (what) => `The program could not run: ${what}`,
      savedAs: (name) => `Picture saved: ${name}`,
      fileTitle: 'The page was opened from the disk',
      fileText: 'Browsers run WebAssembly only on pages that a web server gives them (HTTP). ' +
        'The whole page in one file, canal.html beside this one, works opened from the disk. ' +
        "Or run this command in the project's folder and open http://localhost:8000/:",
      fileFallback: 'or, without Node.js, this one:',
    },
  };

  const api = { TEXTS };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalTexts = api;
})(this);
