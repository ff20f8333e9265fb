// End to end: what a first-time user does first: a scan by Enter, the theme, the layout at
// 1280x800.

import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

// Large enough that the walk sends several progress events before it answers.
const session = useSession([100, 1000, 1])

// The scan may end within a second: every progress text is recorded as it appears.
function recordProgressTexts() {
  const shown: string[] = []
  Object.assign(window, { progressTexts: shown })
  new MutationObserver(() => {
    const text = document.querySelector('[data-entries]')?.textContent?.trim()
    if (text && shown.at(-1) !== text) shown.push(text)
  }).observe(document, { subtree: true, childList: true, characterData: true })
}

it('Enter in the path field scans, and the progress reads entries with their rate and the time elapsed', async () => {
  const page = await newPage(session.browser)
  await page.addInitScript(recordProgressTexts)
  // A fast walk can answer before the rate is worth showing: the answer is held back a little so
  // the running scan's line is drawn with its rate whatever the machine's speed.
  await page.route('**/ipc/disk_scan', async (route) => {
    const response = await route.fetch()
    await new Promise((resolve) => setTimeout(resolve, 1200))
    await route.fulfill({ response })
  })
  await page.goto(session.server.url)
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  // A browser cannot use the window's folder dialog: typing is the way.
  await expect(page.getByRole('button', { name: 'Choose a folder' }).count()).resolves.toBe(0)
  await page.getByPlaceholder('Enter custom path...').fill(session.fixture.path)
  await page.getByPlaceholder('Enter custom path...').press('Enter')

  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  const texts = await page.evaluate(() => (window as unknown as { progressTexts: string[] }).progressTexts)
  expect(texts.length).toBeGreaterThan(0)
  for (const text of texts) expect(text).toMatch(/^[\d,]+ entries/)
  expect(texts.some((text) => /[\d,]+ entries\/s · \d+:\d\d elapsed$/.test(text))).toBe(true)
})

it('switches to the light theme from the settings and keeps it across a reload', async () => {
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  await page.getByText('Start Snapshot').waitFor()
  const rootClasses = () => page.evaluate(() => [...document.documentElement.classList])
  await expect(rootClasses()).resolves.toEqual(['dark'])

  await page.getByRole('button', { name: 'Open settings' }).click()
  await page.getByRole('combobox', { name: 'Theme' }).click()
  await page.getByRole('option', { name: 'Light' }).click()
  await expect(rootClasses()).resolves.toEqual(['light'])

  await page.reload()
  await page.getByText('Start Snapshot').waitFor()
  await expect(rootClasses()).resolves.toEqual(['light'])
  await page.getByRole('button', { name: 'Open settings' }).click()
  await expect(page.getByRole('combobox', { name: 'Theme' }).textContent()).resolves.toBe('Light')
})

it('at 1280×800 shows the path with Copy and Reveal without scrolling, and the arrow keys show the entry', async () => {
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(session.fixture.path)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()

  const details = page.getByRole('region', { name: 'Details' })
  for (const name of ['Copy', 'Reveal']) {
    const box = (await details.getByRole('button', { name }).boundingBox())!
    expect(box.y + box.height).toBeLessThanOrEqual(800)
    expect(box.x + box.width).toBeLessThanOrEqual(1280)
  }
  // Nothing of the details had to scroll to get there.
  await expect(details.evaluate((element) => element.parentElement!.scrollTop)).resolves.toBe(0)
  await expect(details.getByText(session.fixture.path, { exact: true }).isVisible()).resolves.toBe(true)

  await page.getByRole('treegrid', { name: 'Entries' }).focus()
  await page.keyboard.press('ArrowDown')
  await page.keyboard.press('ArrowRight')
  await page.getByRole('row', { name: 'folder-0', exact: true }).waitFor()
  await page.keyboard.press('ArrowDown')
  const heading = details.getByRole('heading')
  await expect.poll(() => heading.textContent()).toMatch(/^folder-\d+$/)
  const shown = await heading.textContent()
  await expect(details.getByText(path.join(session.fixture.path, shown!), { exact: true }).isVisible()).resolves.toBe(true)
})
