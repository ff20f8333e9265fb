// End to end: a folder scan from the Custom Path card, with its progress.

import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

// Large enough that the walk sends several progress events before it answers.
const session = useSession([60, 1000, 1])

// The badge lives only until the explorer opens, so every value it showed is recorded as it appears.
function recordProgressBadge() {
  const shown: string[] = []
  Object.assign(window, { progressShown: shown })
  new MutationObserver(() => {
    // The badge carries the entry count of the last progress event as a plain number.
    const badge = document.querySelector('[role="status"][aria-label="Loading"]')?.closest('[data-entries]')
    const text = badge?.getAttribute('data-entries')
    if (text && shown.at(-1) !== text) shown.push(text)
  }).observe(document, { subtree: true, childList: true, characterData: true })
}

it('scans a folder from the Custom Path card, shows its progress and opens the explorer', async () => {
  const page = await newPage(session.browser)
  await page.addInitScript(recordProgressBadge)
  await page.goto(session.server.url)

  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(session.fixture.path)
  await page.getByRole('button', { name: 'Scan' }).click()

  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  await expect(page.getByText(path.basename(session.fixture.path), { exact: true }).first().isVisible()).resolves.toBe(true)

  const shown = (await page.evaluate(() => (window as unknown as { progressShown: string[] }).progressShown)).map(Number)
  expect(shown.length).toBeGreaterThan(0)
  for (const count of shown) {
    expect(count % 10000).toBe(0)
    expect(count).toBeLessThanOrEqual(session.fixture.entries + 1)
  }
})
