// End to end: the History Graph setting and the chart it shows.

import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession([2, 3, 1000])

it('switching the History Graph on shows the size history chart on the explorer', async () => {
  const page = await newPage(session.browser)
  // A real disk is far too large to scan in a test: the disk list offers the fixture folder.
  await page.route('**/ipc/retreive_disks', (route) =>
    route.fulfill({ json: { ok: [{ name: `${session.fixture.path}/`, desc: 'Fixture disk' }] } }),
  )
  await page.goto(session.server.url)
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  await page.getByText('History graph disabled.').waitFor()

  await page.getByRole('button', { name: 'Open settings' }).click()
  await page.getByRole('switch', { name: 'History Graph' }).click()
  await page.keyboard.press('Escape')
  await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })
  await page.getByText('Select a directory or file to view history.').waitFor()

  // The scan just saved holds the folder: its history is one point, of its three 1000-byte files.
  await page.locator('[role="row"][aria-level="1"]').click()
  await page.getByRole('row', { name: 'folder-0' }).click()
  const point = page.locator('.recharts-area-dot')
  await point.hover()
  await page.locator('.recharts-tooltip-wrapper').getByText('2.93 KB', { exact: true }).waitFor()
  await expect(point.count()).resolves.toBe(1)
  await expect(page.getByText('Select a directory or file to view history.').count()).resolves.toBe(0)
})
