// End to end: cancelling a running scan.

import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession([10, 10, 1])

it('Cancel stops a long scan at once, lists no failure, leaves no count behind, and the previous results stay as left', async () => {
  const page = await newPage(session.browser)
  await page.goto(session.server.url)
  const pathField = page.getByPlaceholder('Enter custom path...')
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await pathField.fill(session.fixture.path)
  await pathField.press('Enter')
  const rootName = path.basename(session.fixture.path)
  await page.getByRole('row', { name: rootName, exact: true }).click()
  await page.getByRole('row', { name: 'folder-3', exact: true }).click()
  await page.getByRole('button', { name: 'Back to home' }).click()

  // The whole root file system takes far longer than this test waits.
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await pathField.fill('/')
  await pathField.press('Enter')
  const cancel = page.getByRole('button', { name: 'Cancel' })
  const count = page.locator('[data-entries]')
  await count.waitFor()
  await cancel.click()
  await cancel.waitFor({ state: 'detached', timeout: 5000 })
  await expect(page.getByRole('button', { name: 'Scan' }).isEnabled()).resolves.toBe(true)
  await expect(page.getByRole('button', { name: /^Toggle notifications/ }).textContent()).resolves.toBe('Toggle notifications')
  // Nothing suggests a scan still running once the backend is idle.
  await count.waitFor({ state: 'detached' })
  await expect(page.getByRole('status', { name: 'Loading' }).count()).resolves.toBe(0)

  // The tree is as it was left: the root and folder-3 open, folder-3 selected.
  await page.getByRole('button', { name: /Back to the results of/ }).click()
  await expect(page.getByRole('row', { name: rootName, exact: true }).getAttribute('aria-expanded')).resolves.toBe('true')
  const folder = page.getByRole('row', { name: 'folder-3', exact: true })
  await expect(folder.getAttribute('aria-expanded')).resolves.toBe('true')
  await expect(folder.getAttribute('aria-selected')).resolves.toBe('true')
  await page.getByRole('row', { name: 'file-0.txt', exact: true }).waitFor()
})
